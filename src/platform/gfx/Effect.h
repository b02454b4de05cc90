#pragma once
// The effect: techniques and passes with their states and shader stages, and named parameters
// that live on the CPU until a pass begins or commits. Begin saves the device states the
// technique touches and End puts them back. See EffectFile.h for the file format.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Buffer.h"
#include "platform/gfx/EffectFile.h"
#include "platform/gfx/RenderBackend.h"
#include "platform/gfx/RenderStates.h"
#include "platform/gfx/Result.h"
#include "platform/math/Matrix.h"

namespace platform::gfx {

class BaseTexture;
class Device;

// Begin flags.
enum EffectBeginFlag : unsigned { FxDoNotSaveState = 1, FxDoNotSaveShaderState = 2, FxDoNotSaveSamplerState = 4 };

class Effect {
public:
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Techniques and parameters are addressed by name. A name that is not in the effect gives
    // ErrorInvalidCall and changes nothing. Looking a name up allocates nothing.
    const char* getTechniqueByName(const char* name) const;
    const char* getParameterByName(const char* parent, const char* name) const;
    Result setTechnique(const char* technique);
    const char* getCurrentTechnique() const;

    Result begin(unsigned* passes, unsigned flags);
    Result beginPass(unsigned pass);
    // Sends the parameters changed since the pass began (or since the last commit).
    Result commitChanges();
    Result endPass();
    Result end();

    Result setFloat(const char* name, float value);
    Result getFloat(const char* name, float* value) const;
    Result setFloatArray(const char* name, const float* values, unsigned count);
    Result getFloatArray(const char* name, float* values, unsigned count) const;
    Result setInt(const char* name, int value);
    Result getInt(const char* name, int* value) const;
    Result setBool(const char* name, bool value);
    Result getBool(const char* name, bool* value) const;
    Result setVector(const char* name, const Vector4* value);
    Result getVector(const char* name, Vector4* value) const;
    Result setMatrix(const char* name, const Matrix* value);
    Result getMatrix(const char* name, Matrix* value) const;
    Result setTexture(const char* name, BaseTexture* texture);
    // Gives the texture with a reference added, or null.
    Result getTexture(const char* name, BaseTexture** texture) const;
    Result setValue(const char* name, const void* data, unsigned bytes);

    // Before a reset: lets go of the default-pool textures its parameters hold.
    Result onLostDevice();
    Result onResetDevice();
    unsigned long release();

    // Builds an effect from source text; compile errors come back as "file(line): error: ...".
    // Source without a technique is an error too.
    static Result create(Device* device, const std::string& source, const std::string& fileName, Effect** effect,
                         std::string& errors);

private:
    friend class Device;
    struct Parameter {
        EffectParameterDesc desc;
        std::vector<float> values;
        BaseTexture* texture = nullptr;
        unsigned generation = 1;
    };
    struct UniformSlot {
        int parameter;
        int location;
        unsigned uploaded;
    };
    struct SamplerSlot {
        unsigned unit;
        int parameter;  // the texture parameter
    };
    struct Pass {
        const EffectPassDesc* desc;
        ProgramId program;
        std::vector<UniformSlot> uniforms;
        std::vector<SamplerSlot> samplers;
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
        std::vector<int> touchedStates;  // render states its passes set
        std::vector<unsigned> touchedUnits;
        std::vector<std::pair<unsigned, int>> touchedSamplerStates;  // (unit, state) its samplers set
    };
    // What Begin found of the states the technique sets, to be put back by End. Only those: a
    // state the technique never sets cannot have changed between the two.
    struct SavedState {
        std::vector<std::pair<int, unsigned>> renderStates;
        struct SamplerValue {
            unsigned unit;
            int state;
            unsigned value;
        };
        std::vector<SamplerValue> samplers;
        std::vector<std::pair<unsigned, BaseTexture*>> textures;
    };

    Effect(Device* device, EffectDescription description);
    ~Effect();
    // The device is gone, and with it the programs: the effect keeps its values and draws no more.
    void deviceGone();
    Parameter* find(const char* name);
    const Parameter* find(const char* name) const;
    Result store(Parameter* parameter, const float* values, unsigned count);
    void sendPass();

    Device* device_;
    EffectDescription description_;
    std::vector<Parameter> parameters_;
    std::unordered_map<std::string_view, int> parameterIndex_;  // views of the parameters' own names
    std::vector<Technique> techniques_;
    int technique_ = 0;
    bool begun_ = false;
    int pass_ = -1;
    bool saved_ = false;
    SavedState savedState_;
};

// Reads and builds the effect of a file. A file that cannot be read gives ErrorNotFound and no
// message buffer; compile errors give ErrorInvalidData and their text in `errors`.
Result createEffectFromFile(Device* device, const char* path, const void* defines, void* include, unsigned flags,
                            void* pool, Effect** effect, Buffer** errors);
Result createEffect(Device* device, const char* source, unsigned length, const void* defines, void* include,
                    unsigned flags, void* pool, Effect** effect, Buffer** errors);

}  // namespace platform::gfx
