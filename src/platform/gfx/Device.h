#pragma once
// The one graphics device of the game window: frame control, presentation, device state,
// resources, render targets and drawing, in the conventions of the game's platform: pixel
// centres on integer coordinates for pre-transformed vertices, top-left texture origin, depth
// 0..1, row-vector matrices, clockwise triangles facing the viewer.
#include <cstdint>
#include <set>

#include "platform/gfx/PresentParameters.h"
#include "platform/math/Matrix.h"
#include "platform/gfx/RenderStates.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/Types.h"

namespace platform::gfx {

// The OpenGL context and state behind a device; known only inside this layer.
struct DeviceBackend;
class ShaderProgram;

// The filtering a sampler ends up with once its states are combined (for tests and tools).
struct SamplerFiltering {
    bool linearMin = false;
    bool linearMag = false;
    int mip = 0;  // 0 none, 1 nearest level, 2 linear between levels
    float maxAnisotropy = 1.0f;
};

class Device {
public:
    Device(DeviceBackend* backend, const PresentParameters& parameters);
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

    // Resources. `sharedHandle` must be null.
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

    // Tests force the loss that a minimised full-screen window causes: the device reports itself
    // lost until it is marked ready for a reset.
    void simulateDeviceLoss(bool readyForReset);
    SamplerFiltering samplerFiltering(unsigned sampler) const;
    // Live default-pool resources, which must all be released before a reset.
    int defaultPoolResources() const { return defaultPoolResources_; }

    const PresentParameters& presentParameters() const { return parameters_; }

    // For the layer's own effect, sprite and font: the program of the current effect pass
    // (null for the device's own fixed stages).
    void setShaderProgram(ShaderProgram* program);
    DeviceBackend* backend() const { return backend_; }
    void resourceCreated(const Resource* resource);
    void resourceDestroyed(const Resource* resource);

private:
    Result draw(PrimitiveType type, unsigned primitiveCount, bool indexed, int baseVertex,
                unsigned start, const void* userVertices, unsigned userStride);
    void createDeviceBuffers();
    void releaseDeviceBuffers();
    void resetStates();
    bool windowAlive() const;

    DeviceBackend* backend_;
    PresentParameters parameters_;
    bool inScene_ = false;
    bool lost_ = false;
    bool simulatedLost_ = false;
    int defaultPoolResources_ = 0;
    std::set<const Resource*> resources_;  // every live resource, orphaned when the device goes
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
    ShaderProgram* program_ = nullptr;
};

}  // namespace platform::gfx
