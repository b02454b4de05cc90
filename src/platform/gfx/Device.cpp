// The device over OpenGL 3.3. The game's frame lands in a back buffer of our own, rows top
// first like every render target, so textures, targets and read-backs share one orientation;
// presenting copies it upside down into the window. States are kept as the game numbers them
// and sent to OpenGL just before a draw, only when they changed.
#include "platform/gfx/Device.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/gfx/GlBackend.h"

namespace platform::gfx {
namespace {

// Attribute location of a declaration element, by usage and index (see GlProgram.cpp).
int attributeLocation(const VertexElement& e) {
    switch (e.usage) {
    case DeclUsagePosition: return e.usageIndex == 0 ? 0 : e.usageIndex == 1 ? 14 : -1;
    case DeclUsagePositionT: return e.usageIndex == 0 ? 0 : -1;
    case DeclUsageBlendWeight: return e.usageIndex == 0 ? 1 : -1;
    case DeclUsageBlendIndices: return e.usageIndex == 0 ? 2 : -1;
    case DeclUsageNormal: return e.usageIndex == 0 ? 3 : -1;
    case DeclUsageColor: return e.usageIndex < 2 ? 4 + e.usageIndex : -1;
    case DeclUsageTexCoord: return e.usageIndex < 8 ? 6 + e.usageIndex : -1;
    case DeclUsageTangent: return e.usageIndex == 0 ? 15 : -1;
    default: return -1;
    }
}

void setAttributePointer(int location, const VertexElement& e, GLsizei stride, uintptr_t offset) {
    const void* pointer = reinterpret_cast<const void*>(offset);
    GLuint at = static_cast<GLuint>(location);
    switch (e.type) {
    case DeclFloat1: glVertexAttribPointer(at, 1, GL_FLOAT, GL_FALSE, stride, pointer); break;
    case DeclFloat2: glVertexAttribPointer(at, 2, GL_FLOAT, GL_FALSE, stride, pointer); break;
    case DeclFloat3: glVertexAttribPointer(at, 3, GL_FLOAT, GL_FALSE, stride, pointer); break;
    case DeclFloat4: glVertexAttribPointer(at, 4, GL_FLOAT, GL_FALSE, stride, pointer); break;
    case DeclColor: glVertexAttribPointer(at, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer); break;
    case DeclUByte4: glVertexAttribPointer(at, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer); break;
    case DeclUByte4N: glVertexAttribPointer(at, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer); break;
    case DeclShort2: glVertexAttribPointer(at, 2, GL_SHORT, GL_FALSE, stride, pointer); break;
    case DeclShort4: glVertexAttribPointer(at, 4, GL_SHORT, GL_FALSE, stride, pointer); break;
    default: break;
    }
}

GLenum glCompare(unsigned cmp) {
    static const GLenum table[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return cmp <= 8 ? table[cmp] : GL_ALWAYS;
}

GLenum glBlendFactor(unsigned blend) {
    switch (blend) {
    case BlendZero: return GL_ZERO;
    case BlendOne: return GL_ONE;
    case BlendSrcColor: return GL_SRC_COLOR;
    case BlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendSrcAlpha: return GL_SRC_ALPHA;
    case BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDestAlpha: return GL_DST_ALPHA;
    case BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendDestColor: return GL_DST_COLOR;
    case BlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum glBlendEquationOf(unsigned op) {
    switch (op) {
    case BlendOpSubtract: return GL_FUNC_SUBTRACT;
    case BlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOpMin: return GL_MIN;
    case BlendOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum glAddress(unsigned address) {
    switch (address) {
    case AddressMirror: return GL_MIRRORED_REPEAT;
    case AddressClamp: return GL_CLAMP_TO_EDGE;
    case AddressBorder: return GL_CLAMP_TO_BORDER;
    case AddressMirrorOnce: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

GLenum glPrimitive(PrimitiveType type) {
    switch (type) {
    case PtPointList: return GL_POINTS;
    case PtLineList: return GL_LINES;
    case PtLineStrip: return GL_LINE_STRIP;
    case PtTriangleStrip: return GL_TRIANGLE_STRIP;
    case PtTriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

unsigned vertexCountOf(PrimitiveType type, unsigned primitives) {
    switch (type) {
    case PtPointList: return primitives;
    case PtLineList: return primitives * 2;
    case PtLineStrip: return primitives + 1;
    case PtTriangleList: return primitives * 3;
    case PtTriangleStrip: case PtTriangleFan: return primitives + 2;
    default: return 0;
    }
}

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

int transformSlot(TransformState state) {
    switch (state) {
    case TsWorld: return 0;
    case TsView: return 1;
    case TsProjection: return 2;
    default: return -1;
    }
}

// Attaches a surface to a framebuffer as a colour target.
void attachColor(GLenum framebuffer, GLenum attachment, const Surface* surface, GLuint backBufferTexture) {
    if (!surface) {
        glFramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_2D, 0, 0);
        return;
    }
    switch (surface->kind()) {
    case Surface::Kind::TextureLevel:
        glFramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_2D, surface->container()->handle(),
                               static_cast<GLint>(surface->level()));
        break;
    case Surface::Kind::CubeFace:
        glFramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface->face(),
                               surface->container()->handle(), static_cast<GLint>(surface->level()));
        break;
    case Surface::Kind::BackBuffer:
        glFramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_2D, backBufferTexture, 0);
        break;
    default:
        glFramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_2D, 0, 0);
        break;
    }
}

bool isColorTarget(const Surface* surface) {
    if (!surface) return false;
    if (surface->kind() == Surface::Kind::BackBuffer) return true;
    return (surface->kind() == Surface::Kind::TextureLevel || surface->kind() == Surface::Kind::CubeFace) &&
           (surface->usage() & UsageRenderTarget);
}

}  // namespace

// Construction, frame and presentation ----------------------------------------------------------

Device::Device(DeviceBackend* backend, const PresentParameters& parameters)
    : backend_(backend), parameters_(parameters) {
    SDL_GL_MakeCurrent(backend_->window, backend_->context);
    glGenVertexArrays(1, &backend_->vertexArray);
    glBindVertexArray(backend_->vertexArray);
    glGenFramebuffers(1, &backend_->drawFramebuffer);
    glGenFramebuffers(1, &backend_->readFramebuffer);
    glGenFramebuffers(1, &backend_->scratchFramebuffer);
    glGenSamplers(samplerCount, backend_->samplers);
    glGenBuffers(1, &backend_->userVertexBuffer);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &backend_->maxAnisotropy);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    std::string log;
    backend_->fixedProgram = ShaderProgram::buildFixed(log);
    if (!backend_->fixedProgram) std::fprintf(stderr, "The device's own stages do not compile:\n%s", log.c_str());
    createDeviceBuffers();
    resetStates();
}

Device::~Device() {
    // Once the game window is gone its context is no longer current; deleting the context then
    // frees the OpenGL objects with it.
    bool alive = windowAlive();
    if (alive) SDL_GL_MakeCurrent(backend_->window, backend_->context);
    resetStates();
    for (auto& entry : backend_->fvfDeclarations) entry.second->release();
    releaseDeviceBuffers();
    delete backend_->fixedProgram;
    if (alive && glReady()) {
        glDeleteSamplers(samplerCount, backend_->samplers);
        glDeleteBuffers(1, &backend_->userVertexBuffer);
        glDeleteFramebuffers(1, &backend_->drawFramebuffer);
        glDeleteFramebuffers(1, &backend_->readFramebuffer);
        glDeleteFramebuffers(1, &backend_->scratchFramebuffer);
        glDeleteVertexArrays(1, &backend_->vertexArray);
    }
    SDL_GL_DeleteContext(backend_->context);
    // Resources released later (caches emptied at program exit) must not reach back to us.
    for (const Resource* resource : resources_) const_cast<Resource*>(resource)->orphan();
    delete backend_;
}

unsigned long Device::release() {
    delete this;
    return 0;
}

void Device::createDeviceBuffers() {
    SDL_Window* window = backend_->window;
    SDL_SetWindowSize(window, static_cast<int>(parameters_.backBufferWidth),
                      static_cast<int>(parameters_.backBufferHeight));
    if (parameters_.windowed) {
        SDL_SetWindowFullscreen(window, 0);
    } else if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    // Presenting never waits for the vertical retrace when the interval says immediate.
    SDL_GL_SetSwapInterval(parameters_.presentationInterval == PresentIntervalImmediate ? 0 : 1);

    unsigned width = parameters_.backBufferWidth ? parameters_.backBufferWidth : 1;
    unsigned height = parameters_.backBufferHeight ? parameters_.backBufferHeight : 1;
    glGenTextures(1, &backend_->backBufferTexture);
    glBindTexture(GL_TEXTURE_2D, backend_->backBufferTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    backBuffer_ = new Surface(this, Surface::Kind::BackBuffer, nullptr, 0, 0, width, height,
                              parameters_.backBufferFormat ? parameters_.backBufferFormat : FormatA8R8G8B8,
                              UsageRenderTarget, PoolDefault);
    if (parameters_.enableAutoDepthStencil) {
        glGenRenderbuffers(1, &backend_->depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, backend_->depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
        depthStencil_ = new Surface(this, Surface::Kind::DepthStencil, nullptr, 0, 0, width, height,
                                    parameters_.autoDepthStencilFormat, UsageDepthStencil, PoolDefault);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backend_->drawFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              backend_->depthStencil);
    backend_->samplersDirty = backend_->texturesDirty = 0xFFFFu;
}

void Device::releaseDeviceBuffers() {
    for (Surface*& target : renderTargets_) {
        if (target) target->release();
        target = nullptr;
    }
    if (backBuffer_) backBuffer_->release();
    if (depthStencil_) depthStencil_->release();
    backBuffer_ = depthStencil_ = nullptr;
    if (glReady()) {
        glDeleteTextures(1, &backend_->backBufferTexture);
        glDeleteRenderbuffers(1, &backend_->depthStencil);
    }
    backend_->backBufferTexture = backend_->depthStencil = 0;
}

void Device::resetStates() {
    for (int state = 0; state < renderStateCount; ++state) renderStates_[state] = defaultRenderState(state);
    for (auto& sampler : samplerStates_)
        for (int state = 0; state < samplerStateCount; ++state) sampler[state] = defaultSamplerState(state);
    for (auto& transform : transforms_) std::memcpy(transform, identity, sizeof identity);
    for (BaseTexture*& texture : textures_) {
        if (texture) texture->release();
        texture = nullptr;
    }
    for (Stream& stream : streams_) {
        if (stream.buffer) stream.buffer->release();
        stream = Stream{};
    }
    if (indices_) indices_->release();
    indices_ = nullptr;
    if (declaration_) declaration_->release();
    declaration_ = nullptr;
    fvf_ = 0;
    for (Surface*& target : renderTargets_) {
        if (target) target->release();
        target = nullptr;
    }
    if (backBuffer_) {
        renderTargets_[0] = backBuffer_;
        backBuffer_->addRef();
    }
    program_ = nullptr;
    backend_->targetsDirty = backend_->statesDirty = backend_->inputDirty = true;
    backend_->forgetSentStates();
    backend_->samplersDirty = backend_->texturesDirty = 0xFFFFu;
    ++backend_->transformsGeneration;
    ++backend_->stateGeneration;
}

Result Device::clear(unsigned rectCount, const void* rects, unsigned flags, Color color, float z,
                     unsigned stencil) {
    if (rectCount != 0 || rects) return ErrorInvalidCall;
    if (!windowAlive()) return ErrorDeviceLost;
    draw(PtTriangleList, 0, false, 0, 0, nullptr, 0);  // binds the targets, draws nothing
    glDisable(GL_SCISSOR_TEST);
    if (flags & ClearTarget) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const GLfloat rgba[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                                 (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f};
        for (GLint i = 0; i < 4; ++i)
            if (renderTargets_[i]) glClearBufferfv(GL_COLOR, i, rgba);
    }
    if ((flags & (ClearZBuffer | ClearStencil)) && depthStencil_) {
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        if ((flags & ClearZBuffer) && (flags & ClearStencil)) glClearBufferfi(GL_DEPTH_STENCIL, 0, z, GLint(stencil));
        else if (flags & ClearZBuffer) glClearBufferfv(GL_DEPTH, 0, &z);
        else {
            GLint s = GLint(stencil);
            glClearBufferiv(GL_STENCIL, 0, &s);
        }
    }
    backend_->statesDirty = true;
    backend_->forgetSentStates();
    return Ok;
}

Result Device::beginScene() {
    if (inScene_) return ErrorInvalidCall;
    inScene_ = true;
    return Ok;
}

Result Device::endScene() {
    if (!inScene_) return ErrorInvalidCall;
    inScene_ = false;
    return Ok;
}

Result Device::present(const void*, const void*, window::Handle, const void*) {
    if (lost_ || !windowAlive()) return ErrorDeviceLost;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(backend_->window, &width, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backend_->readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backend_->backBufferTexture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, GLint(backBuffer_->width()), GLint(backBuffer_->height()), 0, height, width, 0,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(backend_->window);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backend_->drawFramebuffer);
    backend_->statesDirty = true;
    backend_->forgetSentStates();
    return Ok;
}

Result Device::testCooperativeLevel() {
    if (!windowAlive()) return ErrorDeviceLost;
    // A minimised full-screen window has lost its device until it is shown again.
    const Uint32 flags = SDL_GetWindowFlags(backend_->window);
    if (!parameters_.windowed && (flags & SDL_WINDOW_MINIMIZED)) lost_ = true;
    if (!lost_) return Ok;
    if ((flags & SDL_WINDOW_MINIMIZED) || simulatedLost_) return ErrorDeviceLost;
    return ErrorDeviceNotReset;
}

Result Device::reset(PresentParameters* parameters) {
    if (!parameters) return ErrorInvalidCall;
    if (!windowAlive()) return ErrorDeviceLost;
    if (SDL_GetWindowFlags(backend_->window) & SDL_WINDOW_MINIMIZED) return ErrorDeviceLost;
    if (simulatedLost_) return ErrorDeviceLost;
    // A reset forgets every state, which lets go of what the device itself held bound; like the
    // platform it stands for, it then refuses while any other default-pool resource lives.
    resetStates();
    if (defaultPoolResources_ > 0) return ErrorInvalidCall;
    releaseDeviceBuffers();
    parameters_ = *parameters;
    createDeviceBuffers();
    resetStates();
    inScene_ = false;
    lost_ = false;
    return Ok;
}

void Device::simulateDeviceLoss(bool readyForReset) {
    lost_ = true;
    simulatedLost_ = !readyForReset;
}

bool Device::windowAlive() const { return window::isWindow(backend_->windowHandle); }

void Device::resourceCreated(const Resource* resource) {
    resources_.insert(resource);
    if (resource->pool() == PoolDefault) ++defaultPoolResources_;
}

void Device::resourceDestroyed(const Resource* resource) {
    // The device's own surfaces and declarations were never counted.
    if (resources_.erase(resource) && resource->pool() == PoolDefault) --defaultPoolResources_;
    // A resource that is still bound holds a reference, so nothing bound is ever destroyed.
}

// State ------------------------------------------------------------------------------------------

Result Device::setRenderState(RenderState state, unsigned value) {
    if (state < 0 || state >= renderStateCount) return ErrorInvalidCall;
    if (renderStates_[state] != value) {
        renderStates_[state] = value;
        backend_->statesDirty = true;
        if (state == RsAlphaTestEnable || state == RsAlphaFunc || state == RsAlphaRef) ++backend_->stateGeneration;
    }
    return Ok;
}

Result Device::getRenderState(RenderState state, unsigned* value) const {
    if (state < 0 || state >= renderStateCount || !value) return ErrorInvalidCall;
    *value = renderStates_[state];
    return Ok;
}

Result Device::setSamplerState(unsigned sampler, SamplerState state, unsigned value) {
    if (sampler >= samplerCount || state < 0 || state >= samplerStateCount) return ErrorInvalidCall;
    if (samplerStates_[sampler][state] != value) {
        samplerStates_[sampler][state] = value;
        backend_->samplersDirty |= 1u << sampler;
    }
    return Ok;
}

Result Device::getSamplerState(unsigned sampler, SamplerState state, unsigned* value) const {
    if (sampler >= samplerCount || state < 0 || state >= samplerStateCount || !value)
        return ErrorInvalidCall;
    *value = samplerStates_[sampler][state];
    return Ok;
}

Result Device::setTransform(TransformState state, const ::Matrix* matrix) {
    int slot = transformSlot(state);
    if (slot < 0 || !matrix) return ErrorInvalidCall;
    std::memcpy(transforms_[slot], matrix, sizeof transforms_[slot]);
    ++backend_->transformsGeneration;
    return Ok;
}

Result Device::getTransform(TransformState state, ::Matrix* matrix) const {
    int slot = transformSlot(state);
    if (slot < 0 || !matrix) return ErrorInvalidCall;
    std::memcpy(matrix, transforms_[slot], sizeof transforms_[slot]);
    return Ok;
}

Result Device::setTexture(unsigned stage, BaseTexture* texture) {
    if (stage >= samplerCount) return ErrorInvalidCall;
    if (textures_[stage] == texture) return Ok;
    if (texture) texture->addRef();
    if (textures_[stage]) textures_[stage]->release();
    textures_[stage] = texture;
    backend_->texturesDirty |= 1u << stage;
    if (stage == 0) ++backend_->stateGeneration;
    return Ok;
}

Result Device::getTexture(unsigned stage, BaseTexture** texture) const {
    if (stage >= samplerCount || !texture) return ErrorInvalidCall;
    *texture = textures_[stage];
    if (*texture) (*texture)->addRef();
    return Ok;
}

SamplerFiltering Device::samplerFiltering(unsigned sampler) const {
    SamplerFiltering out;
    if (sampler >= samplerCount) return out;
    const unsigned* s = samplerStates_[sampler];
    out.linearMin = s[SampMinFilter] >= FilterLinear;
    out.linearMag = s[SampMagFilter] >= FilterLinear;
    // Anisotropic (3) is no mip filter of its own: it filters linearly between levels and lets
    // the anisotropy reach the minification.
    out.mip = s[SampMipFilter] == FilterNone ? 0 : s[SampMipFilter] == FilterPoint ? 1 : 2;
    bool anisotropic = s[SampMinFilter] == FilterAnisotropic || s[SampMipFilter] == FilterAnisotropic;
    float wanted = anisotropic && s[SampMaxAnisotropy] > 1 ? float(s[SampMaxAnisotropy]) : 1.0f;
    out.maxAnisotropy = wanted < backend_->maxAnisotropy ? wanted : backend_->maxAnisotropy;
    if (anisotropic) out.linearMin = true;
    return out;
}

// Resources --------------------------------------------------------------------------------------

Result Device::createTexture(unsigned width, unsigned height, unsigned levels, unsigned usage, int format,
                             int pool, Texture** texture, void* sharedHandle) {
    if (!glReady()) return ErrorDeviceLost;
    if (!texture || sharedHandle || width == 0 || height == 0 || !glFormatOf(format).ok) return ErrorInvalidCall;
    if ((usage & UsageRenderTarget) && pool != PoolDefault) return ErrorInvalidCall;
    *texture = new Texture(this, width, height, (usage & UsageRenderTarget) ? 1 : levels, usage, format, pool);
    resourceCreated(*texture);
    backend_->samplersDirty = backend_->texturesDirty = 0xFFFFu;
    return Ok;
}

Result Device::createCubeTexture(unsigned edge, unsigned levels, unsigned usage, int format, int pool,
                                 CubeTexture** texture, void* sharedHandle) {
    if (!glReady()) return ErrorDeviceLost;
    if (!texture || sharedHandle || edge == 0 || !glFormatOf(format).ok) return ErrorInvalidCall;
    *texture = new CubeTexture(this, edge, levels, usage, format, pool);
    resourceCreated(*texture);
    backend_->samplersDirty = backend_->texturesDirty = 0xFFFFu;
    return Ok;
}

Result Device::createVertexBuffer(unsigned length, unsigned usage, unsigned fvf, int pool,
                                  VertexBuffer** buffer, void* sharedHandle) {
    if (!glReady()) return ErrorDeviceLost;
    if (!buffer || sharedHandle || length == 0) return ErrorInvalidCall;
    *buffer = new VertexBuffer(this, length, usage, fvf, pool);
    resourceCreated(*buffer);
    return Ok;
}

Result Device::createIndexBuffer(unsigned length, unsigned usage, int format, int pool, IndexBuffer** buffer,
                                 void* sharedHandle) {
    if (!glReady()) return ErrorDeviceLost;
    if (!buffer || sharedHandle || length == 0 || (format != FormatIndex16 && format != FormatIndex32))
        return ErrorInvalidCall;
    *buffer = new IndexBuffer(this, length, usage, format, pool);
    resourceCreated(*buffer);
    return Ok;
}

Result Device::createVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration) {
    if (!elements || !declaration) return ErrorInvalidCall;
    *declaration = new VertexDeclaration(this, elements);
    resourceCreated(*declaration);
    return Ok;
}

Result Device::createOffscreenPlainSurface(unsigned width, unsigned height, int format, int pool,
                                           Surface** surface, void* sharedHandle) {
    if (!surface || sharedHandle || width == 0 || height == 0 || !formatBytesPerPixel(format)) return ErrorInvalidCall;
    *surface = new Surface(this, Surface::Kind::OffscreenPlain, nullptr, 0, 0, width, height, format, 0, pool);
    resourceCreated(*surface);
    return Ok;
}

// Vertex input -----------------------------------------------------------------------------------

Result Device::setFVF(unsigned fvf) {
    if (fvf_ != fvf || declaration_) backend_->inputDirty = true;
    fvf_ = fvf;
    if (declaration_) declaration_->release();
    declaration_ = nullptr;
    return Ok;
}

Result Device::getFVF(unsigned* fvf) const {
    if (!fvf) return ErrorInvalidCall;
    *fvf = fvf_;
    return Ok;
}

Result Device::setVertexDeclaration(VertexDeclaration* declaration) {
    if (declaration == declaration_) return Ok;
    if (declaration) declaration->addRef();
    if (declaration_) declaration_->release();
    declaration_ = declaration;
    fvf_ = 0;
    backend_->inputDirty = true;
    return Ok;
}

Result Device::getVertexDeclaration(VertexDeclaration** declaration) const {
    if (!declaration) return ErrorInvalidCall;
    *declaration = declaration_;
    if (declaration_) declaration_->addRef();
    return Ok;
}

Result Device::setStreamSource(unsigned stream, VertexBuffer* buffer, unsigned offset, unsigned stride) {
    if (stream >= 4) return ErrorInvalidCall;
    Stream& s = streams_[stream];
    if (s.buffer != buffer) {
        if (buffer) buffer->addRef();
        if (s.buffer) s.buffer->release();
        s.buffer = buffer;
        backend_->inputDirty = true;
    }
    if (s.offset != offset || s.stride != stride) backend_->inputDirty = true;
    s.offset = offset;
    s.stride = stride;
    return Ok;
}

Result Device::setStreamSourceFreq(unsigned stream, unsigned setting) {
    if (stream >= 4) return ErrorInvalidCall;
    if (streams_[stream].frequency != setting) backend_->inputDirty = true;
    streams_[stream].frequency = setting;
    return Ok;
}

Result Device::setIndices(IndexBuffer* buffer) {
    if (buffer == indices_) return Ok;
    if (buffer) buffer->addRef();
    if (indices_) indices_->release();
    indices_ = buffer;
    return Ok;
}

void Device::setShaderProgram(ShaderProgram* program) { program_ = program; }

// Drawing ----------------------------------------------------------------------------------------

Result Device::drawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount) {
    return draw(type, primitiveCount, false, 0, startVertex, nullptr, 0);
}

Result Device::drawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned, unsigned,
                                    unsigned startIndex, unsigned primitiveCount) {
    if (!indices_) return ErrorInvalidCall;
    return draw(type, primitiveCount, true, baseVertex, startIndex, nullptr, 0);
}

Result Device::drawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertices, unsigned stride) {
    if (!vertices || stride == 0) return ErrorInvalidCall;
    return draw(type, primitiveCount, false, 0, 0, vertices, stride);
}

Result Device::draw(PrimitiveType type, unsigned primitiveCount, bool indexed, int baseVertex, unsigned start,
                    const void* userVertices, unsigned userStride) {
    DeviceBackend& gl = *backend_;
    if (!glReady()) return ErrorDeviceLost;
    // Render targets: the colour targets and the one depth-stencil buffer.
    if (gl.targetsDirty) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.drawFramebuffer);
        GLenum buffers[4];
        for (GLenum i = 0; i < 4; ++i) {
            attachColor(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, renderTargets_[i], gl.backBufferTexture);
            buffers[i] = renderTargets_[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        }
        glDrawBuffers(4, buffers);
        Surface* first = renderTargets_[0] ? renderTargets_[0] : backBuffer_;
        gl.viewportWidth = first->width();
        gl.viewportHeight = first->height();
        glViewport(0, 0, GLsizei(gl.viewportWidth), GLsizei(gl.viewportHeight));
        gl.targetsDirty = false;
        ++gl.stateGeneration;
    }
    if (primitiveCount == 0) return Ok;

    // Render states, each group sent only when one of its states changed since it was last sent.
    if (gl.statesDirty) {
        const unsigned* rs = renderStates_;
        unsigned* sent = gl.sentStates;
        auto changed = [&](std::initializer_list<int> states) {
            bool any = false;
            for (int state : states)
                if (sent[state] != rs[state]) {
                    sent[state] = rs[state];
                    any = true;
                }
            return any;
        };
        if (changed({RsZEnable})) {
            if (rs[RsZEnable]) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
        }
        if (changed({RsZFunc})) glDepthFunc(glCompare(rs[RsZFunc]));
        if (changed({RsZWriteEnable})) glDepthMask(rs[RsZWriteEnable] ? GL_TRUE : GL_FALSE);
        // Rows run top first, so a triangle clockwise on the game's screen is counter-clockwise
        // to OpenGL.
        if (changed({RsCullMode})) {
            if (rs[RsCullMode] == CullNone) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CCW);
                glCullFace(rs[RsCullMode] == CullClockwise ? GL_FRONT : GL_BACK);
            }
        }
        if (changed({RsFillMode}))
            glPolygonMode(GL_FRONT_AND_BACK, rs[RsFillMode] == FillWireframe ? GL_LINE
                                             : rs[RsFillMode] == FillPoint   ? GL_POINT
                                                                             : GL_FILL);
        if (changed({RsAlphaBlendEnable})) {
            if (rs[RsAlphaBlendEnable]) glEnable(GL_BLEND); else glDisable(GL_BLEND);
        }
        if (changed({RsSeparateAlphaBlendEnable, RsSrcBlend, RsDestBlend, RsSrcBlendAlpha, RsDestBlendAlpha, RsBlendOp,
                     RsBlendOpAlpha})) {
            if (rs[RsSeparateAlphaBlendEnable]) {
                glBlendFuncSeparate(glBlendFactor(rs[RsSrcBlend]), glBlendFactor(rs[RsDestBlend]),
                                    glBlendFactor(rs[RsSrcBlendAlpha]), glBlendFactor(rs[RsDestBlendAlpha]));
                glBlendEquationSeparate(glBlendEquationOf(rs[RsBlendOp]), glBlendEquationOf(rs[RsBlendOpAlpha]));
            } else {
                glBlendFunc(glBlendFactor(rs[RsSrcBlend]), glBlendFactor(rs[RsDestBlend]));
                glBlendEquation(glBlendEquationOf(rs[RsBlendOp]));
            }
        }
        if (changed({RsColorWriteEnable})) {
            unsigned mask = rs[RsColorWriteEnable];
            glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                        mask & 8 ? GL_TRUE : GL_FALSE);
        }
        gl.statesDirty = false;
    }

    // The program and the values the device feeds it.
    ShaderProgram* program = program_ ? program_ : gl.fixedProgram;
    if (!program) return ErrorInvalidCall;
    if (gl.boundProgram != program) {
        glUseProgram(program->id);
        gl.boundProgram = program;
    }
    const VertexDeclaration* declaration = declaration_;
    if (!declaration) {
        auto found = gl.fvfDeclarations.find(fvf_);
        if (found == gl.fvfDeclarations.end()) {
            std::vector<VertexElement> elements = declarationFromFvf(fvf_);
            elements.push_back(declEnd());
            VertexDeclaration* made = new VertexDeclaration(this, elements.data());
            found = gl.fvfDeclarations.emplace(fvf_, made).first;
        }
        declaration = found->second;
    }
    if (program->transformsSeen != gl.transformsGeneration) {
        glUniformMatrix4fv(program->world, 1, GL_TRUE, transforms_[0]);
        glUniformMatrix4fv(program->view, 1, GL_TRUE, transforms_[1]);
        glUniformMatrix4fv(program->projection, 1, GL_TRUE, transforms_[2]);
        program->transformsSeen = gl.transformsGeneration;
    }
    unsigned stateKey = gl.stateGeneration * 2 + (declaration->pretransformed() ? 1 : 0);
    if (program->stateSeen != stateKey) {
        glUniform1i(program->pretransformed, declaration->pretransformed() ? 1 : 0);
        glUniform2f(program->viewport, float(gl.viewportWidth), float(gl.viewportHeight));
        glUniform1i(program->alphaFunc, renderStates_[RsAlphaTestEnable] ? GLint(renderStates_[RsAlphaFunc]) : 8);
        glUniform1f(program->alphaRef, float(renderStates_[RsAlphaRef] & 0xFF));
        glUniform1i(program->useTexture, textures_[0] && !textures_[0]->isCube() ? 1 : 0);
        program->stateSeen = stateKey;
    }

    // Textures, then the sampler states of the units whose states (or whose texture's having
    // mip levels) changed.
    for (unsigned dirty = gl.texturesDirty; dirty; dirty &= dirty - 1) {
        unsigned unit = unsigned(__builtin_ctz(dirty));
        glActiveTexture(GL_TEXTURE0 + unit);
        BaseTexture* texture = textures_[unit];
        GLenum target = texture ? (texture->isCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D) : 0;
        if (gl.boundTargets[unit] && gl.boundTargets[unit] != target) glBindTexture(gl.boundTargets[unit], 0);
        if (texture) glBindTexture(target, texture->handle());
        gl.boundTargets[unit] = target;
        bool hasMips = texture && texture->getLevelCount() > 1;
        if (hasMips != gl.unitHasMips[unit]) gl.samplersDirty |= 1u << unit;
        gl.unitHasMips[unit] = hasMips;
    }
    gl.texturesDirty = 0;
    for (unsigned dirty = gl.samplersDirty; dirty; dirty &= dirty - 1) {
        unsigned unit = unsigned(__builtin_ctz(dirty));
        GLuint sampler = gl.samplers[unit];
        const unsigned* s = samplerStates_[unit];
        SamplerFiltering filtering = samplerFiltering(unit);
        bool hasMips = gl.unitHasMips[unit];
        GLenum minFilter = filtering.linearMin ? GL_LINEAR : GL_NEAREST;
        if (hasMips && filtering.mip == 1) minFilter = filtering.linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (hasMips && filtering.mip == 2) minFilter = filtering.linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filtering.linearMag ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(glAddress(s[SampAddressU])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(glAddress(s[SampAddressV])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(glAddress(s[SampAddressW])));
        unsigned border = s[SampBorderColor];
        const GLfloat borderColor[4] = {((border >> 16) & 0xFF) / 255.0f, ((border >> 8) & 0xFF) / 255.0f,
                                        (border & 0xFF) / 255.0f, ((border >> 24) & 0xFF) / 255.0f};
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColor);
        if (gl.maxAnisotropy > 1.0f) glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, filtering.maxAnisotropy);
        glBindSampler(unit, sampler);
    }
    gl.samplersDirty = 0;

    // Vertex input: each element of the declaration from its stream.
    if (gl.inputDirty || userVertices) {
        unsigned enabled = 0;
        for (const VertexElement& e : declaration->elements()) {
            int location = attributeLocation(e);
            if (location < 0 || e.stream >= 4) continue;
            const Stream& stream = streams_[e.stream];
            GLsizei stride;
            uintptr_t offset;
            if (userVertices) {
                if (e.stream != 0) continue;
                glBindBuffer(GL_ARRAY_BUFFER, gl.userVertexBuffer);
                stride = GLsizei(userStride);
                offset = e.offset;
            } else {
                if (!stream.buffer) continue;
                glBindBuffer(GL_ARRAY_BUFFER, stream.buffer->handle());
                stride = GLsizei(stream.stride);
                offset = stream.offset + e.offset;
            }
            setAttributePointer(location, e, stride, offset);
            bool perInstance = !userVertices && (stream.frequency & StreamSourceInstanceData);
            glVertexAttribDivisor(GLuint(location), perInstance ? 1 : 0);
            enabled |= 1u << location;
        }
        for (unsigned location = 0; location < 16; ++location) {
            bool want = enabled & (1u << location);
            if (want != bool(gl.enabledAttributes & (1u << location))) {
                if (want) glEnableVertexAttribArray(location); else glDisableVertexAttribArray(location);
            }
        }
        // Inputs a declaration lacks read as the platform's defaults: white diffuse, zero coordinates.
        if (!(enabled & (1u << 4))) glVertexAttrib4f(4, 1, 1, 1, 1);
        gl.enabledAttributes = enabled;
        gl.inputDirty = userVertices != nullptr;
    }

    unsigned count = vertexCountOf(type, primitiveCount);
    GLenum mode = glPrimitive(type);
    if (userVertices) {
        size_t bytes = size_t(count) * userStride;
        glBindBuffer(GL_ARRAY_BUFFER, gl.userVertexBuffer);
        if (bytes > gl.userVertexBufferSize) {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), userVertices, GL_STREAM_DRAW);
            gl.userVertexBufferSize = bytes;
        } else {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(gl.userVertexBufferSize), nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), userVertices);
        }
        glDrawArrays(mode, 0, GLsizei(count));
        return Ok;
    }
    unsigned instanceCount = (streams_[0].frequency & StreamSourceIndexedData) ? (streams_[0].frequency & 0x3FFFFFFFu) : 0;
    if (indexed) {
        bool wide = indices_->format() == FormatIndex32;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->handle());
        const void* offset = reinterpret_cast<const void*>(uintptr_t(start) * (wide ? 4 : 2));
        GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        if (instanceCount)
            glDrawElementsInstancedBaseVertex(mode, GLsizei(count), indexType, offset, GLsizei(instanceCount), baseVertex);
        else
            glDrawElementsBaseVertex(mode, GLsizei(count), indexType, offset, baseVertex);
    } else if (instanceCount) {
        glDrawArraysInstanced(mode, GLint(start), GLsizei(count), GLsizei(instanceCount));
    } else {
        glDrawArrays(mode, GLint(start), GLsizei(count));
    }
    return Ok;
}

// Render targets and surfaces --------------------------------------------------------------------

Result Device::setRenderTarget(unsigned index, Surface* surface) {
    if (index >= 4 || (index == 0 && !surface)) return ErrorInvalidCall;
    if (surface && !isColorTarget(surface)) return ErrorInvalidCall;
    if (renderTargets_[index] == surface) return Ok;
    if (surface) surface->addRef();
    if (renderTargets_[index]) renderTargets_[index]->release();
    renderTargets_[index] = surface;
    backend_->targetsDirty = true;
    return Ok;
}

Result Device::getRenderTarget(unsigned index, Surface** surface) {
    if (index >= 4 || !surface) return ErrorInvalidCall;
    *surface = renderTargets_[index];
    if (!*surface) return ErrorNotFound;
    (*surface)->addRef();
    return Ok;
}

Result Device::getBackBuffer(unsigned swapChain, unsigned index, int, Surface** surface) {
    if (swapChain != 0 || index != 0 || !surface || !backBuffer_) return ErrorInvalidCall;
    backBuffer_->addRef();
    *surface = backBuffer_;
    return Ok;
}

Result Device::getDepthStencilSurface(Surface** surface) {
    if (!surface) return ErrorInvalidCall;
    *surface = depthStencil_;
    if (!depthStencil_) return ErrorNotFound;
    depthStencil_->addRef();
    return Ok;
}

Result Device::colorFill(Surface* surface, const Rect* rect, Color color) {
    if (!glReady()) return ErrorDeviceLost;
    if (!isColorTarget(surface)) return ErrorInvalidCall;
    DeviceBackend& gl = *backend_;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.scratchFramebuffer);
    attachColor(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, surface, gl.backBufferTexture);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (rect) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    const GLfloat rgba[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                             ((color >> 24) & 0xFF) / 255.0f};
    glClearBufferfv(GL_COLOR, 0, rgba);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.drawFramebuffer);
    gl.statesDirty = true;
    gl.forgetSentStates();
    return Ok;
}

Result Device::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect, int filter) {
    if (!glReady()) return ErrorDeviceLost;
    if (!isColorTarget(source) || !isColorTarget(dest)) return ErrorInvalidCall;
    DeviceBackend& gl = *backend_;
    Rect from = sourceRect ? *sourceRect : Rect{0, 0, int(source->width()), int(source->height())};
    Rect to = destRect ? *destRect : Rect{0, 0, int(dest->width()), int(dest->height())};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.readFramebuffer);
    attachColor(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, source, gl.backBufferTexture);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.scratchFramebuffer);
    attachColor(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, dest, gl.backBufferTexture);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                      GL_COLOR_BUFFER_BIT, filter == FilterLinear ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.drawFramebuffer);
    gl.statesDirty = true;
    gl.forgetSentStates();
    return Ok;
}

Result Device::updateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const window::Point* destPoint) {
    if (!glReady()) return ErrorDeviceLost;
    if (!source || !dest || source->kind() != Surface::Kind::OffscreenPlain || source->format() != dest->format())
        return ErrorInvalidCall;
    if (dest->kind() != Surface::Kind::TextureLevel && dest->kind() != Surface::Kind::CubeFace) return ErrorInvalidCall;
    Rect from = sourceRect ? *sourceRect : Rect{0, 0, int(source->width()), int(source->height())};
    window::Point at = destPoint ? *destPoint : window::Point{0, 0};
    int w = from.right - from.left, h = from.bottom - from.top;
    if (from.left < 0 || from.top < 0 || w <= 0 || h <= 0 || from.right > int(source->width()) ||
        from.bottom > int(source->height()) || at.x < 0 || at.y < 0 || at.x + w > int(dest->width()) ||
        at.y + h > int(dest->height()))
        return ErrorInvalidCall;
    unsigned bpp = formatBytesPerPixel(source->format());
    GlFormat format = glFormatOf(source->format());
    GLenum target = dest->kind() == Surface::Kind::CubeFace ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    GLenum image = dest->kind() == Surface::Kind::CubeFace ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + dest->face() : GL_TEXTURE_2D;
    glBindTexture(target, dest->container()->handle());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(source->width()));
    const unsigned char* first = source->bytes() + (size_t(from.top) * source->width() + from.left) * bpp;
    glTexSubImage2D(image, GLint(dest->level()), at.x, at.y, w, h, format.format, format.type, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Keep the texture's own copy of its bytes in step where it has one.
    LockedRect locked;
    if (succeeded(dest->lockRect(&locked, nullptr, LockReadOnly))) {
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<unsigned char*>(locked.bits) + size_t(at.y + y) * locked.pitch + size_t(at.x) * bpp,
                        first + size_t(y) * source->width() * bpp, size_t(w) * bpp);
    }
    backend_->samplersDirty = backend_->texturesDirty = 0xFFFFu;
    return Ok;
}

Result Device::getRenderTargetData(Surface* renderTarget, Surface* dest) {
    if (!glReady()) return ErrorDeviceLost;
    if (!isColorTarget(renderTarget) || !dest || dest->kind() != Surface::Kind::OffscreenPlain ||
        dest->width() != renderTarget->width() || dest->height() != renderTarget->height())
        return ErrorInvalidCall;
    GlFormat format = glFormatOf(dest->format());
    if (!format.ok) return ErrorInvalidCall;
    DeviceBackend& gl = *backend_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.readFramebuffer);
    attachColor(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, renderTarget, gl.backBufferTexture);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(dest->width()), GLsizei(dest->height()), format.format, format.type, dest->bytes());
    return Ok;
}

}  // namespace platform::gfx
