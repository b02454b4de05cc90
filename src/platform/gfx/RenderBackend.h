#pragma once
// The one interface through which the device reaches a graphics API. The device (the front end)
// keeps the game's states, checks arguments and decides what changed; a backend turns each call
// into the API's own calls and keeps only what that API needs (its object names, the bound
// framebuffer). OpenGL is the one backend, in gl/.
#include <cstdint>
#include <string>

#include "platform/gfx/EffectFile.h"
#include "platform/gfx/PresentParameters.h"
#include "platform/gfx/RenderStates.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/Types.h"

namespace platform::gfx {

// Names of backend objects; 0 is none.
using TextureId = unsigned;
using BufferId = unsigned;
using ProgramId = unsigned;

enum class TextureKind { Flat, Cube };

// A colour target as the backend sees it: the back buffer, or one level (and face) of a texture.
struct TargetView {
    enum class Kind { None, BackBuffer, TextureLevel, CubeFace } kind = Kind::None;
    TextureId texture = 0;
    unsigned level = 0;
    int face = 0;
    unsigned width = 0, height = 0;
};

// The size of the bound targets (of target 0), which the device's stages are fed.
struct TargetShape {
    unsigned width = 0, height = 0;
};

// Render states in the API's terms, one group per call.
struct DepthSettings {
    bool test = true, write = true;
    unsigned compare = CmpLessEqual;
    bool operator!=(const DepthSettings& o) const { return test != o.test || write != o.write || compare != o.compare; }
};
struct BlendSettings {
    bool enable = false, separateAlpha = false;
    unsigned source = BlendOne, dest = BlendZero, op = BlendOpAdd;
    unsigned sourceAlpha = BlendOne, destAlpha = BlendZero, opAlpha = BlendOpAdd;
    bool operator!=(const BlendSettings& o) const {
        return enable != o.enable || separateAlpha != o.separateAlpha || source != o.source || dest != o.dest ||
               op != o.op || sourceAlpha != o.sourceAlpha || destAlpha != o.destAlpha || opAlpha != o.opAlpha;
    }
};
struct RasterSettings {
    unsigned cull = CullCounterClockwise;
    unsigned fill = FillSolid;
    unsigned colourWrite = 0xF;
    bool operator!=(const RasterSettings& o) const {
        return cull != o.cull || fill != o.fill || colourWrite != o.colourWrite;
    }
};

// A sampler's filtering once its states are combined.
struct SamplerFiltering {
    bool linearMin = false;
    bool linearMag = false;
    int mip = 0;  // 0 none, 1 nearest level, 2 linear between levels
    float maxAnisotropy = 1.0f;
};
struct SamplerSettings {
    SamplerFiltering filtering;
    bool hasMips = false;  // of the texture bound with it
    unsigned addressU = AddressWrap, addressV = AddressWrap, addressW = AddressWrap;
    Color border = 0;
    bool operator==(const SamplerSettings& o) const {
        return filtering.linearMin == o.filtering.linearMin && filtering.linearMag == o.filtering.linearMag &&
               filtering.mip == o.filtering.mip && filtering.maxAnisotropy == o.filtering.maxAnisotropy &&
               hasMips == o.hasMips && addressU == o.addressU && addressV == o.addressV && addressW == o.addressW &&
               border == o.border;
    }
    bool operator!=(const SamplerSettings& o) const { return !(*this == o); }
};

// The values the device itself feeds every program.
enum class DeviceUniform { World, View, Projection, Pretransformed, Viewport, AlphaFunc, AlphaRef, UseTexture, Count };

// One vertex stream as a draw reads it.
struct StreamBinding {
    BufferId buffer = 0;
    unsigned offset = 0, stride = 0;
    bool perInstance = false;
};

// What buffers have cost so far: how often the API was asked for fresh storage (a buffer made,
// or a buffer's storage given up for new), and the bytes sent into buffers. Counted for the
// tests and benchmarks.
struct BufferTraffic {
    unsigned long storageRequests = 0;
    unsigned long long bytesUploaded = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Context and window. `makeCurrent` is false once the window (and so the context) is gone.
    virtual bool makeCurrent() = 0;
    virtual bool windowMinimised() const = 0;
    // Sizes the window and makes the back buffer and the depth-stencil buffer of the parameters;
    // false when the API refuses them.
    virtual bool createBackBuffer(const PresentParameters& parameters) = 0;
    virtual void releaseBackBuffer() = 0;
    virtual Result present() = 0;
    virtual float maxAnisotropy() const = 0;

    // Resources. A create call returns 0 and sets `result` when the API refuses.
    // Storage for every level (and face); its content is undefined until uploaded.
    virtual TextureId createTexture(TextureKind kind, unsigned width, unsigned height, unsigned levels, int format,
                                    bool renderTarget, Result& result) = 0;
    // Writes a rectangle of a level (of a face, for a cube): `rowLength` texels a source row.
    virtual Result uploadTexture(TextureId texture, TextureKind kind, int face, unsigned level, int format, int x,
                                 int y, unsigned width, unsigned height, unsigned rowLength, const void* data) = 0;
    virtual void destroyTexture(TextureId texture) = 0;
    // Storage of `bytes`, undefined until updated.
    virtual BufferId createBuffer(size_t bytes, bool dynamic, Result& result) = 0;
    // Writes `bytes` from `offset` on into the buffer's storage.
    virtual Result updateBuffer(BufferId buffer, size_t offset, size_t bytes, const void* data) = 0;
    virtual void destroyBuffer(BufferId buffer) = 0;
    // A pass's program (or, for a null pass, the device's own stages). 0 on failure, with the
    // compiler's messages as "file(line): error: ..." appended to `log`.
    virtual ProgramId createProgram(const EffectDescription* effect, const EffectPassDesc* pass,
                                    const std::string& fileName, std::string& log) = 0;
    virtual void destroyProgram(ProgramId program) = 0;
    virtual int uniformLocation(ProgramId program, const char* name) const = 0;
    virtual int deviceUniformLocation(ProgramId program, DeviceUniform uniform) const = 0;

    // Targets and copies. Targets bind lazily, at the next clear or draw.
    virtual TargetShape setTargets(const TargetView targets[4]) = 0;
    virtual void clear(unsigned flags, Color colour, float z, unsigned stencil) = 0;
    virtual void fill(const TargetView& target, const Rect* rect, Color colour) = 0;
    virtual void copy(const TargetView& source, const Rect& from, const TargetView& dest, const Rect& to,
                      bool linear) = 0;
    // Reads a whole target into `out`, rows top first, in the given format.
    virtual Result readTarget(const TargetView& target, int format, void* out) = 0;

    // State, sent by the device only when it changed.
    virtual void setDepth(const DepthSettings& depth) = 0;
    virtual void setBlend(const BlendSettings& blend) = 0;
    virtual void setRaster(const RasterSettings& raster) = 0;
    virtual void bindTexture(unsigned unit, TextureId texture, TextureKind kind) = 0;
    virtual void setSampler(unsigned unit, const SamplerSettings& sampler) = 0;
    virtual void useProgram(ProgramId program) = 0;
    // Uploads `count` elements of a type to a location of a program.
    virtual void setUniform(ProgramId program, int location, ParameterType type, int count, const float* values) = 0;
    virtual void setIntUniform(ProgramId program, int location, int value) = 0;
    virtual void setVectorUniform(ProgramId program, int location, const float* values, int components) = 0;
    virtual void setMatrixUniform(ProgramId program, int location, const float* rowMajor) = 0;
    // Points the vertex inputs at the streams (or, with `userStride`, at vertices the next
    // user draw uploads).
    virtual void setVertexInput(const VertexElement* elements, size_t count, const StreamBinding streams[4],
                                unsigned userStride) = 0;

    // Drawing. `depthStencil` says whether the draw reads or writes depth or stencil.
    virtual void draw(PrimitiveType type, unsigned start, unsigned count, unsigned instances, bool depthStencil) = 0;
    virtual void drawIndexed(PrimitiveType type, BufferId indices, bool wide, unsigned start, unsigned count,
                             int baseVertex, unsigned instances, bool depthStencil) = 0;
    virtual void drawUser(PrimitiveType type, unsigned count, const void* vertices, unsigned stride,
                          bool depthStencil) = 0;

    // Draws so far whose program sampled a texture that the bound targets draw into (a feedback
    // loop, whose result the API leaves undefined). Counted for the tests; nothing is refused.
    virtual unsigned long selfSampledDraws() const = 0;
    virtual BufferTraffic bufferTraffic() const = 0;
};

}  // namespace platform::gfx
