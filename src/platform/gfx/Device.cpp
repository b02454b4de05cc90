// The device's frame, presentation, reset, states and resources. Drawing is in DeviceDrawing.cpp,
// render targets and copies in DeviceSurfaces.cpp; everything the graphics API does is behind
// the backend.
#include "platform/gfx/Device.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/gfx/Effect.h"

namespace platform::gfx {
namespace {

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

int transformSlot(TransformState state) {
    switch (state) {
    case TsWorld: return 0;
    case TsView: return 1;
    case TsProjection: return 2;
    default: return -1;
    }
}

}  // namespace

// Construction, frame and presentation ----------------------------------------------------------

Device::Device(RenderBackend* backend, window::Handle window, const PresentParameters& parameters)
    : backend_(backend), window_(window), parameters_(parameters) {
    backend_->makeCurrent();
    std::string log;
    // Null effect and pass ask for the device's own stages. A failure is printed and the device
    // lives on with fixedProgram_ at 0, which the destructor checks.
    fixedProgram_ = backend_->createProgram(nullptr, nullptr, "fixed stages", log);
    if (!fixedProgram_) std::fprintf(stderr, "The device's own stages do not compile:\n%s", log.c_str());
    // The buffers come first because resetStates binds the back buffer as render target 0.
    createDeviceBuffers();
    resetStates();
}

Device::~Device() {
    bool alive = usable();
    // Drops the references held by bindings while the backend still exists. It also binds the back
    // buffer again, which releaseDeviceBuffers undoes.
    resetStates();
    for (auto& entry : fvfDeclarations_) entry.second->release();
    fvfDeclarations_.clear();
    releaseDeviceBuffers();
    // What outlives the device (caches emptied at program exit) must not reach back to it; its
    // API objects go with the backend's context.
    for (Effect* effect : effects_) effect->deviceGone();
    for (const Resource* resource : resources_) const_cast<Resource*>(resource)->orphan();
    if (alive && fixedProgram_) backend_->destroyProgram(fixedProgram_);
    // The device owns the backend; it goes last because the steps above still call it.
    delete backend_;
}

// Nothing is counted here: the first release destroys the device, so it must have been made with
// new and must not be used afterwards.
unsigned long Device::release() {
    delete this;
    return 0;
}

// Makes the backend's back buffer and the surfaces that stand for it from parameters_. On failure
// backBuffer_ stays null, and present then reports a lost device.
bool Device::createDeviceBuffers() {
    if (!backend_->createBackBuffer(parameters_)) return false;
    unsigned width = parameters_.backBufferWidth ? parameters_.backBufferWidth : 1;
    unsigned height = parameters_.backBufferHeight ? parameters_.backBufferHeight : 1;
    backBuffer_ = new Surface(this, Surface::Kind::BackBuffer, nullptr, 0, 0, width, height,
                              parameters_.backBufferFormat ? parameters_.backBufferFormat : FormatA8R8G8B8,
                              UsageRenderTarget, PoolDefault);
    // The device's own surfaces go straight into resources_, past resourceCreated, so they are not
    // counted in defaultPoolResources_. If they were, reset would refuse because of them.
    backBuffer_->deviceOwned_ = true;
    resources_.insert(backBuffer_);
    if (parameters_.enableAutoDepthStencil) {
        depthStencil_ = new Surface(this, Surface::Kind::DepthStencil, nullptr, 0, 0, width, height,
                                    parameters_.autoDepthStencilFormat, UsageDepthStencil, PoolDefault);
        depthStencil_->deviceOwned_ = true;
        resources_.insert(depthStencil_);
    }
    targetsDirty_ = true;
    return true;
}

// Bound targets go first, since each holds a reference beside the device's own. The pointers are
// cleared so that another call, as in a reset after a failed one, finds nothing to release twice.
void Device::releaseDeviceBuffers() {
    for (Surface*& target : renderTargets_) {
        if (target) target->release();
        target = nullptr;
    }
    if (backBuffer_) backBuffer_->release();
    if (depthStencil_) depthStencil_->release();
    backBuffer_ = depthStencil_ = nullptr;
    if (usable()) backend_->releaseBackBuffer();
}

// Marks everything as changed, so that no state is taken to be already known to the API. The
// setters mark only real changes, so without this a value sent before a reset could be left out
// afterwards.
void Device::forgetSentStates() {
    targetsDirty_ = statesDirty_ = inputDirty_ = true;
    statesKnown_ = false;
    samplersKnown_ = 0;
    samplersDirty_ = texturesDirty_ = 0xFFFFu;
    sentUserStride_ = ~0u;
    ++transformsGeneration_;
}

// Puts every state back to its default and gives back the references held by bindings. The
// constructor, the destructor and reset all rely on it, so a new kind of binding must be released
// here too.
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
        // Target 0 takes a reference of its own, so releasing the target leaves backBuffer_ valid.
        renderTargets_[0] = backBuffer_;
        backBuffer_->addRef();
    }
    program_ = 0;
    forgetSentStates();
}

Result Device::beginScene() {
    // Scenes do not nest: a second begin, or an end without a begin, is refused and leaves the
    // flag as it was.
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
    if (lost_ || !backBuffer_ || !usable()) return ErrorDeviceLost;
    Result result = backend_->present();
    // The back buffer may have moved (the window's own, or a copy of it): bind it afresh.
    targetsDirty_ = true;
    return result;
}

// Tells the caller what to do next. For a minimised full-screen device the answers run
// ErrorDeviceLost while it is hidden, ErrorDeviceNotReset once it is shown, and Ok after a
// successful reset has cleared lost_.
Result Device::testCooperativeLevel() {
    if (!window::isWindow(window_)) return ErrorDeviceLost;
    // A minimised full-screen window has lost its device until it is shown again.
    bool minimised = backend_->windowMinimised();
    if (!parameters_.windowed && minimised) lost_ = true;
    if (!lost_) return Ok;
    if (minimised || simulatedLost_) return ErrorDeviceLost;
    return ErrorDeviceNotReset;
}

Result Device::reset(PresentParameters* parameters) {
    if (!parameters) return ErrorInvalidCall;
    // These refusals come before any state is touched, so the caller can simply try again later.
    if (!usable()) return ErrorDeviceLost;
    if (backend_->windowMinimised()) return ErrorDeviceLost;
    if (simulatedLost_) return ErrorDeviceLost;
    // A reset forgets every state, which lets go of what the device itself held bound; like the
    // platform it stands for, it then refuses while any other default-pool resource lives.
    resetStates();
    // Bindings no longer count at this point, so what remains is held elsewhere. Returning here
    // leaves the old buffers in place but the states already at their defaults.
    if (defaultPoolResources_ > 0) return ErrorInvalidCall;
    releaseDeviceBuffers();
    parameters_ = *parameters;
    if (!createDeviceBuffers()) {
        // Without a back buffer only another reset (or the release) can follow.
        lost_ = true;
        return ErrorInvalidCall;
    }
    // The first call ran with the old back buffer; this one binds the new one as target 0 and
    // marks every state to be sent again.
    resetStates();
    inScene_ = false;
    lost_ = false;
    return Ok;
}

// Every resource is listed so that the destructor can orphan it, but only those of the default
// pool are counted, as they alone stand in the way of a reset.
void Device::resourceCreated(const Resource* resource) {
    resources_.insert(resource);
    if (resource->pool() == PoolDefault) ++defaultPoolResources_;
}

// Reads the pool from the resource, so it must be called while the object is still whole. One that
// is not in the set changes nothing, which keeps the count from dropping twice.
void Device::resourceDestroyed(const Resource* resource) {
    // The back buffer and the depth buffer are the device's own and were never counted.
    if (resources_.erase(resource) && resource->pool() == PoolDefault && !resource->deviceOwned_)
        --defaultPoolResources_;
    // A resource that is still bound holds a reference, so nothing bound is ever destroyed.
}

ProgramId Device::createProgram(const EffectDescription& effect, const EffectPassDesc& pass,
                                const std::string& fileName, std::string& log) {
    if (!usable()) {
        log += fileName + ": error: the device's window is gone\n";
        return 0;
    }
    ProgramId program = backend_->createProgram(&effect, &pass, fileName, log);
    // The id doubles as the index into programUniforms_: id 7 needs eight entries. The entry is
    // then cleared, so an id handed out again does not inherit the values of an earlier program.
    if (program >= programUniforms_.size()) programUniforms_.resize(program + 1);
    programUniforms_[program] = ProgramUniforms{};
    return program;
}

void Device::destroyProgram(ProgramId program) {
    if (!program) return;
    // Forgets the program if it is the current one, so that program_ does not name one that is
    // gone.
    if (program_ == program) program_ = 0;
    if (usable()) backend_->destroyProgram(program);
}

// State ------------------------------------------------------------------------------------------

Result Device::setRenderState(RenderState state, unsigned value) {
    if (state < 0 || state >= renderStateCount) return ErrorInvalidCall;
    // Only a real change marks the states, so setting the same value again causes no new sending.
    if (renderStates_[state] != value) {
        renderStates_[state] = value;
        statesDirty_ = true;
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
        // One bit per sampler, so a change to sampler 3 sets 0x8 and leaves the others alone.
        samplersDirty_ |= 1u << sampler;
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
    // The matrix is copied whole, so the caller's need not live on. The generation moves on even
    // for an equal matrix, as nothing is compared.
    std::memcpy(transforms_[slot], matrix, sizeof transforms_[slot]);
    ++transformsGeneration_;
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
    // The stage holds its own reference, so a caller may release a texture while it is bound. Null
    // empties the stage.
    if (texture) texture->addRef();
    if (textures_[stage]) textures_[stage]->release();
    textures_[stage] = texture;
    texturesDirty_ |= 1u << stage;
    return Ok;
}

Result Device::getTexture(unsigned stage, BaseTexture** texture) const {
    if (stage >= samplerCount || !texture) return ErrorInvalidCall;
    *texture = textures_[stage];
    // The caller receives a reference and must release it.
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
    // Without an anisotropic filter, or with a setting of 0 or 1, the wanted amount is 1. It is
    // then capped by the backend: 16 wanted where 8 is the most gives 8.
    float wanted = anisotropic && s[SampMaxAnisotropy] > 1 ? float(s[SampMaxAnisotropy]) : 1.0f;
    float most = backend_->maxAnisotropy();
    out.maxAnisotropy = wanted < most ? wanted : most;
    // Matters when only the mip filter asks for anisotropy and the minification filter is a point
    // filter.
    if (anisotropic) out.linearMin = true;
    return out;
}

// Resources --------------------------------------------------------------------------------------

Result Device::createTexture(unsigned width, unsigned height, unsigned levels, unsigned usage, int format,
                             int pool, Texture** texture, void* sharedHandle) {
    // Cleared first, so that the caller finds null after every failure below.
    if (texture) *texture = nullptr;
    if (!usable()) return ErrorDeviceLost;
    if (!texture || sharedHandle || width == 0 || height == 0 || !formatBytesPerPixel(format)) return ErrorInvalidCall;
    bool target = usage & UsageRenderTarget;
    if (target && pool != PoolDefault) return ErrorInvalidCall;
    unsigned chain = mipChainLength(width, height, target ? 1 : levels);
    Result result = Ok;
    TextureId id = backend_->createTexture(TextureKind::Flat, width, height, chain, format, target, result);
    // An id of 0 means failure. If the backend gave no failing result with it, ErrorInvalidCall
    // stands in, so a missing texture is not reported as Ok.
    if (!id) return failed(result) ? result : ErrorInvalidCall;
    try {
        *texture = new Texture(this, width, height, chain, usage, format, pool, id);
    } catch (const std::bad_alloc&) {
        // No object owns the id yet, so it has to be given back here or it would leak.
        backend_->destroyTexture(id);
        return ErrorOutOfMemory;
    }
    resourceCreated(*texture);
    return Ok;
}

Result Device::createCubeTexture(unsigned edge, unsigned levels, unsigned usage, int format, int pool,
                                 CubeTexture** texture, void* sharedHandle) {
    if (texture) *texture = nullptr;
    if (!usable()) return ErrorDeviceLost;
    if (!texture || sharedHandle || edge == 0 || !formatBytesPerPixel(format)) return ErrorInvalidCall;
    bool target = usage & UsageRenderTarget;
    unsigned chain = mipChainLength(edge, edge, levels);
    Result result = Ok;
    TextureId id = backend_->createTexture(TextureKind::Cube, edge, edge, chain, format, target, result);
    if (!id) return failed(result) ? result : ErrorInvalidCall;
    try {
        *texture = new CubeTexture(this, edge, chain, usage, format, pool, id);
    } catch (const std::bad_alloc&) {
        backend_->destroyTexture(id);
        return ErrorOutOfMemory;
    }
    resourceCreated(*texture);
    return Ok;
}

Result Device::createVertexBuffer(unsigned length, unsigned usage, unsigned fvf, int pool,
                                  VertexBuffer** buffer, void* sharedHandle) {
    if (buffer) *buffer = nullptr;
    if (!usable()) return ErrorDeviceLost;
    if (!buffer || sharedHandle || length == 0) return ErrorInvalidCall;
    Result result = Ok;
    BufferId id = backend_->createBuffer(length, (usage & UsageDynamic) != 0, result);
    if (!id) return failed(result) ? result : ErrorInvalidCall;
    try {
        *buffer = new VertexBuffer(this, length, usage, fvf, pool, id);
    } catch (const std::bad_alloc&) {
        backend_->destroyBuffer(id);
        return ErrorOutOfMemory;
    }
    resourceCreated(*buffer);
    return Ok;
}

Result Device::createIndexBuffer(unsigned length, unsigned usage, int format, int pool, IndexBuffer** buffer,
                                 void* sharedHandle) {
    if (buffer) *buffer = nullptr;
    if (!usable()) return ErrorDeviceLost;
    if (!buffer || sharedHandle || length == 0 || (format != FormatIndex16 && format != FormatIndex32))
        return ErrorInvalidCall;
    Result result = Ok;
    // Index buffers are requested as not dynamic whatever the usage says; the usage goes only to
    // the IndexBuffer object.
    BufferId id = backend_->createBuffer(length, false, result);
    if (!id) return failed(result) ? result : ErrorInvalidCall;
    try {
        *buffer = new IndexBuffer(this, length, usage, format, pool, id);
    } catch (const std::bad_alloc&) {
        backend_->destroyBuffer(id);
        return ErrorOutOfMemory;
    }
    resourceCreated(*buffer);
    return Ok;
}

Result Device::createVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration) {
    if (!elements || !declaration) return ErrorInvalidCall;
    *declaration = new VertexDeclaration(this, elements);
    // No backend call is made for a declaration here, but it is listed like the rest so that the
    // destructor orphans one that outlives the device.
    resourceCreated(*declaration);
    return Ok;
}

Result Device::createOffscreenPlainSurface(unsigned width, unsigned height, int format, int pool,
                                           Surface** surface, void* sharedHandle) {
    if (surface) *surface = nullptr;
    if (!surface || sharedHandle || width == 0 || height == 0 || !formatBytesPerPixel(format)) return ErrorInvalidCall;
    // This surface is made without asking the backend for an id, so there is nothing to give back
    // if memory runs out.
    try {
        *surface = new Surface(this, Surface::Kind::OffscreenPlain, nullptr, 0, 0, width, height, format, 0, pool);
    } catch (const std::bad_alloc&) {
        return ErrorOutOfMemory;
    }
    resourceCreated(*surface);
    return Ok;
}

// Vertex input -----------------------------------------------------------------------------------

Result Device::setFVF(unsigned fvf) {
    // An FVF and a declaration replace each other. Going back to the same FVF while a declaration
    // is set is therefore a change too.
    if (fvf_ != fvf || declaration_) inputDirty_ = true;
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
    // With an FVF in use declaration_ is null, so passing null returns here and keeps the FVF.
    if (declaration == declaration_) return Ok;
    if (declaration) declaration->addRef();
    if (declaration_) declaration_->release();
    declaration_ = declaration;
    fvf_ = 0;
    inputDirty_ = true;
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
        // The stream holds its own reference to the buffer. Offset and stride are stored even for
        // a null buffer, and a change to either marks the input as well.
        if (buffer) buffer->addRef();
        if (s.buffer) s.buffer->release();
        s.buffer = buffer;
        inputDirty_ = true;
    }
    if (s.offset != offset || s.stride != stride) inputDirty_ = true;
    s.offset = offset;
    s.stride = stride;
    return Ok;
}

Result Device::setStreamSourceFreq(unsigned stream, unsigned setting) {
    if (stream >= 4) return ErrorInvalidCall;
    if (streams_[stream].frequency != setting) inputDirty_ = true;
    streams_[stream].frequency = setting;
    return Ok;
}

Result Device::setIndices(IndexBuffer* buffer) {
    if (buffer == indices_) return Ok;
    // As with the other bindings, the device keeps its own reference until another buffer or a
    // reset replaces it.
    if (buffer) buffer->addRef();
    if (indices_) indices_->release();
    indices_ = buffer;
    return Ok;
}

}  // namespace platform::gfx
