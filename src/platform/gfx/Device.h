#pragma once
// The one graphics device of the game window: frame control, presentation, device state,
// resources, render targets and drawing, in the conventions of the game's platform: pixel
// centres on integer coordinates for pre-transformed vertices, top-left texture origin, depth
// 0..1, row-vector matrices, clockwise triangles facing the viewer.
//
// The device keeps every state as the game numbers it, checks arguments and sends a state to its
// backend (RenderBackend.h) only when the state changed since it was last sent.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/PresentParameters.h"
#include "platform/gfx/RenderBackend.h"
#include "platform/gfx/RenderStates.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/Types.h"
#include "platform/math/Matrix.h"

namespace platform::gfx {

class Effect;
struct DeviceTestAccess;

class Device {
public:
    // Takes the backend. Check `ready()` before use: false when the back buffer could not be made.
    Device(RenderBackend* backend, window::Handle window, const PresentParameters& parameters);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Frame.
    Result clear(unsigned rectCount, const void* rects, unsigned flags, Color color, float z,
                 unsigned stencil);
    Result beginScene();
    Result endScene();
    Result present(const void* sourceRect, const void* destRect, window::Handle overrideWindow,
                   const void* dirtyRegion);
    // Ok while usable; ErrorDeviceLost while lost; ErrorDeviceNotReset once it can be reset.
    Result testCooperativeLevel();
    // Fails with ErrorInvalidCall while any default-pool resource is still alive.
    Result reset(PresentParameters* parameters);

    // State.
    Result setRenderState(RenderState state, unsigned value);
    Result getRenderState(RenderState state, unsigned* value) const;
    Result setSamplerState(unsigned sampler, SamplerState state, unsigned value);
    Result getSamplerState(unsigned sampler, SamplerState state, unsigned* value) const;
    Result setTransform(TransformState state, const ::Matrix* matrix);
    Result getTransform(TransformState state, ::Matrix* matrix) const;
    Result setTexture(unsigned stage, BaseTexture* texture);
    Result getTexture(unsigned stage, BaseTexture** texture) const;

    // Resources. `sharedHandle` must be null. A resource the graphics API refuses (too large, no
    // memory) gives the failure and no resource.
    Result createTexture(unsigned width, unsigned height, unsigned levels, unsigned usage, int format,
                         int pool, Texture** texture, void* sharedHandle);
    Result createCubeTexture(unsigned edge, unsigned levels, unsigned usage, int format, int pool,
                             CubeTexture** texture, void* sharedHandle);
    Result createVertexBuffer(unsigned length, unsigned usage, unsigned fvf, int pool,
                              VertexBuffer** buffer, void* sharedHandle);
    Result createIndexBuffer(unsigned length, unsigned usage, int format, int pool,
                             IndexBuffer** buffer, void* sharedHandle);
    Result createVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration);
    Result createOffscreenPlainSurface(unsigned width, unsigned height, int format, int pool,
                                       Surface** surface, void* sharedHandle);

    // Vertex input.
    Result setFVF(unsigned fvf);
    Result getFVF(unsigned* fvf) const;
    Result setVertexDeclaration(VertexDeclaration* declaration);
    Result getVertexDeclaration(VertexDeclaration** declaration) const;
    Result setStreamSource(unsigned stream, VertexBuffer* buffer, unsigned offset, unsigned stride);
    Result setStreamSourceFreq(unsigned stream, unsigned setting);
    Result setIndices(IndexBuffer* buffer);

    // Drawing.
    Result drawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount);
    Result drawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned minIndex,
                                unsigned vertexCount, unsigned startIndex, unsigned primitiveCount);
    Result drawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertices,
                           unsigned stride);

    // Render targets and surfaces. Every target shares the device's one depth-stencil buffer.
    // With the back buffer as target 0, targets 1 to 3 receive nothing.
    Result setRenderTarget(unsigned index, Surface* surface);
    Result getRenderTarget(unsigned index, Surface** surface);
    Result getBackBuffer(unsigned swapChain, unsigned index, int type, Surface** surface);
    Result getDepthStencilSurface(Surface** surface);
    Result colorFill(Surface* surface, const Rect* rect, Color color);
    Result stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                       int filter);
    Result updateSurface(Surface* source, const Rect* sourceRect, Surface* dest,
                         const window::Point* destPoint);
    // Copies a render target (or the back buffer) into an off-screen plain surface of its size.
    Result getRenderTargetData(Surface* renderTarget, Surface* dest);

    unsigned long release();

    const PresentParameters& presentParameters() const { return parameters_; }
    bool ready() const { return backBuffer_ != nullptr; }

private:
    // The layer's own files reach the backend and the programs through the device.
    friend class Resource;
    friend class BaseTexture;
    friend class Texture;
    friend class CubeTexture;
    friend class Surface;
    friend class VertexBuffer;
    friend class IndexBuffer;
    friend class Effect;
    friend class QuadBatch;
    friend struct DeviceTestAccess;

    RenderBackend* backend() const { return backend_; }
    // Whether the backend can be used now (its context current, its window alive).
    bool usable() const { return backend_->makeCurrent(); }
    void resourceCreated(const Resource* resource);
    void resourceDestroyed(const Resource* resource);
    void effectCreated(Effect* effect) { effects_.insert(effect); }
    void effectDestroyed(Effect* effect) { effects_.erase(effect); }
    // Programs of effect passes; 0 with the compiler's messages in `log` on failure.
    ProgramId createProgram(const EffectDescription& effect, const EffectPassDesc& pass, const std::string& fileName,
                            std::string& log);
    void destroyProgram(ProgramId program);
    // The program of the current effect pass (0 for the device's own stages).
    void setShaderProgram(ProgramId program) { program_ = program; }
    SamplerFiltering samplerFiltering(unsigned sampler) const;

    Result draw(PrimitiveType type, unsigned primitiveCount, bool indexed, int baseVertex, unsigned start,
                const void* userVertices, unsigned userStride);
    void sendTargets();
    void sendStates();
    void sendTextures();
    void sendDeviceUniforms(ProgramId program, const VertexDeclaration& declaration);
    void sendInput(const VertexDeclaration& declaration, unsigned userStride);
    const VertexDeclaration* currentDeclaration();
    TargetView viewOf(const Surface* surface) const;
    bool createDeviceBuffers();
    void releaseDeviceBuffers();
    void resetStates();
    void forgetSentStates();

    RenderBackend* backend_;
    window::Handle window_;
    PresentParameters parameters_;
    bool inScene_ = false;
    bool lost_ = false;
    bool simulatedLost_ = false;
    int defaultPoolResources_ = 0;
    std::set<const Resource*> resources_;  // every live resource, orphaned when the device goes
    std::set<Effect*> effects_;            // likewise every live effect

    // The game's states.
    unsigned renderStates_[renderStateCount] = {};
    unsigned samplerStates_[samplerCount][samplerStateCount] = {};
    float transforms_[3][16] = {};
    BaseTexture* textures_[samplerCount] = {};
    unsigned fvf_ = 0;
    VertexDeclaration* declaration_ = nullptr;
    struct Stream {
        VertexBuffer* buffer = nullptr;
        unsigned offset = 0;
        unsigned stride = 0;
        unsigned frequency = 1;
    } streams_[4];
    IndexBuffer* indices_ = nullptr;
    Surface* renderTargets_[4] = {};
    Surface* backBuffer_ = nullptr;
    Surface* depthStencil_ = nullptr;
    ProgramId program_ = 0;
    ProgramId fixedProgram_ = 0;
    std::map<unsigned, VertexDeclaration*> fvfDeclarations_;

    // What changed since it was last sent.
    bool targetsDirty_ = true;
    bool statesDirty_ = true;
    bool inputDirty_ = true;
    unsigned samplersDirty_ = 0xFFFFu;
    unsigned texturesDirty_ = 0xFFFFu;
    unsigned transformsGeneration_ = 1;

    // What was last sent.
    TargetShape target_;
    DepthSettings sentDepth_;
    BlendSettings sentBlend_;
    RasterSettings sentRaster_;
    bool statesKnown_ = false;
    SamplerSettings sentSamplers_[samplerCount];
    unsigned samplersKnown_ = 0;
    unsigned sentUserStride_ = ~0u;  // the input last pointed at user vertices of this stride; ~0 none
    // The device's own uniforms as each program last received them (by ProgramId).
    struct ProgramUniforms {
        bool located = false;
        int location[int(DeviceUniform::Count)] = {};
        unsigned transformsSeen = 0;
        int pretransformed = -1;
        float viewport[2] = {-1, -1};
        int alphaFunc = -1;
        float alphaRef = -1;
        int useTexture = -1;
    };
    std::vector<ProgramUniforms> programUniforms_;
};

}  // namespace platform::gfx
