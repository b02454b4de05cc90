// Drawing: before each draw the device sends its backend what changed since the last one (the
// targets, the state groups, the textures and samplers, the values it feeds the program, the
// vertex input), then the draw itself.
#include "platform/gfx/Device.h"

namespace platform::gfx {
namespace {

// Lists use separate corners while strips and fans share them, so 4 triangles need 12 vertices as
// a list but 6 as a strip. The same count serves as the number of indices in an indexed draw. A
// type outside the switch gives 0.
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

}  // namespace

Result Device::drawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount) {
    return draw(type, primitiveCount, false, 0, startVertex, nullptr, 0);
}

// The two unnamed arguments, the lowest index and the vertex count, are accepted but have no
// effect on the draw.
Result Device::drawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned, unsigned,
                                    unsigned startIndex, unsigned primitiveCount) {
    // Tested here because `draw` uses `indices_` without checking it again.
    if (!indices_) return ErrorInvalidCall;
    return draw(type, primitiveCount, true, baseVertex, startIndex, nullptr, 0);
}

Result Device::drawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertices, unsigned stride) {
    // `draw` recognises user vertices by the non-null pointer, and `sendInput` reads stride 0 as
    // "use the streams", so neither may be missing here.
    if (!vertices || stride == 0) return ErrorInvalidCall;
    return draw(type, primitiveCount, false, 0, 0, vertices, stride);
}

void Device::sendTargets() {
    if (!targetsDirty_) return;
    TargetView views[4];
    views[0] = viewOf(renderTargets_[0]);
    // The window's framebuffer takes no further targets beside it.
    if (views[0].kind != TargetView::Kind::BackBuffer)
        for (int i = 1; i < 4; ++i) views[i] = viewOf(renderTargets_[i]);
    // The returned shape is kept because `sendDeviceUniforms` takes the viewport size from it;
    // targets must therefore be sent before uniforms.
    target_ = backend_->setTargets(views);
    targetsDirty_ = false;
}

// One dirty flag covers all three groups. Each group is rebuilt and compared with what was last
// sent, so changing only RsCullMode reaches the backend as a single `setRaster`.
void Device::sendStates() {
    if (!statesDirty_) return;
    const unsigned* rs = renderStates_;
    DepthSettings depth;
    depth.test = rs[RsZEnable] != 0;
    depth.write = rs[RsZWriteEnable] != 0;
    depth.compare = rs[RsZFunc];
    // While `statesKnown_` is false the sent copies don't describe the backend, so every group
    // goes out even if it happens to equal its copy.
    if (!statesKnown_ || depth != sentDepth_) backend_->setDepth(depth);
    BlendSettings blend;
    blend.enable = rs[RsAlphaBlendEnable] != 0;
    blend.separateAlpha = rs[RsSeparateAlphaBlendEnable] != 0;
    blend.source = rs[RsSrcBlend];
    blend.dest = rs[RsDestBlend];
    blend.op = rs[RsBlendOp];
    blend.sourceAlpha = rs[RsSrcBlendAlpha];
    blend.destAlpha = rs[RsDestBlendAlpha];
    blend.opAlpha = rs[RsBlendOpAlpha];
    if (!statesKnown_ || blend != sentBlend_) backend_->setBlend(blend);
    RasterSettings raster;
    raster.cull = rs[RsCullMode];
    raster.fill = rs[RsFillMode];
    raster.colourWrite = rs[RsColorWriteEnable];
    if (!statesKnown_ || raster != sentRaster_) backend_->setRaster(raster);
    sentDepth_ = depth;
    sentBlend_ = blend;
    sentRaster_ = raster;
    statesKnown_ = true;
    statesDirty_ = false;
}

// Textures, then the sampler states of the units whose states (or whose texture's having mip
// levels) changed; a sampler goes to the backend only when what it comes to differs.
void Device::sendTextures() {
    // `dirty & (dirty - 1)` drops the lowest set bit and the count of trailing zeros names it:
    // 0b1010 visits unit 1, then unit 3. The loop ends at zero, for which `__builtin_ctz` has no
    // defined result.
    for (unsigned dirty = texturesDirty_; dirty; dirty &= dirty - 1) {
        unsigned unit = unsigned(__builtin_ctz(dirty));
        BaseTexture* texture = textures_[unit];
        backend_->bindTexture(unit, texture ? texture->handle() : 0,
                              texture && texture->isCube() ? TextureKind::Cube : TextureKind::Flat);
        bool hasMips = texture && texture->getLevelCount() > 1;
        // Must run before the sampler loop below, which then picks up the units marked here in the
        // same call. Otherwise swapping a one-level texture for a mipmapped one would leave the
        // old sampler in use.
        if (!(samplersKnown_ & (1u << unit)) || hasMips != sentSamplers_[unit].hasMips) samplersDirty_ |= 1u << unit;
    }
    texturesDirty_ = 0;
    for (unsigned dirty = samplersDirty_; dirty; dirty &= dirty - 1) {
        unsigned unit = unsigned(__builtin_ctz(dirty));
        const unsigned* s = samplerStates_[unit];
        SamplerSettings sampler;
        sampler.filtering = samplerFiltering(unit);
        sampler.hasMips = textures_[unit] && textures_[unit]->getLevelCount() > 1;
        sampler.addressU = s[SampAddressU];
        sampler.addressV = s[SampAddressV];
        sampler.addressW = s[SampAddressW];
        sampler.border = s[SampBorderColor];
        // A state changed and changed back between two draws ends here with nothing sent. The
        // known bit keeps a unit's first sampler from being skipped when it equals the
        // default-built record.
        if ((samplersKnown_ & (1u << unit)) && sampler == sentSamplers_[unit]) continue;
        backend_->setSampler(unit, sampler);
        sentSamplers_[unit] = sampler;
        samplersKnown_ |= 1u << unit;
    }
    samplersDirty_ = 0;
}

// Each program has its own record of the values it received, so returning to an earlier program
// resends only what has changed since that program was last used.
void Device::sendDeviceUniforms(ProgramId program, const VertexDeclaration& declaration) {
    // Program ids index the vector directly, so id 7 needs 8 entries. New entries hold values such
    // as -1 that match no real one, which forces a first send. The reference is taken after the
    // resize because growing may move the entries.
    if (program >= programUniforms_.size()) programUniforms_.resize(program + 1);
    ProgramUniforms& sent = programUniforms_[program];
    if (!sent.located) {
        for (int u = 0; u < int(DeviceUniform::Count); ++u)
            sent.location[u] = backend_->deviceUniformLocation(program, DeviceUniform(u));
        sent.located = true;
    }
    auto at = [&](DeviceUniform u) { return sent.location[int(u)]; };
    // One generation number stands for all three matrices: a program that last saw generation 4
    // gets them once when the device is at 6, however many changes lay between.
    if (sent.transformsSeen != transformsGeneration_) {
        backend_->setMatrixUniform(program, at(DeviceUniform::World), transforms_[0]);
        backend_->setMatrixUniform(program, at(DeviceUniform::View), transforms_[1]);
        backend_->setMatrixUniform(program, at(DeviceUniform::Projection), transforms_[2]);
        sent.transformsSeen = transformsGeneration_;
    }
    int pretransformed = declaration.pretransformed() ? 1 : 0;
    // A negative location means the program lacks this uniform; nothing is sent and the record
    // stays as it was. The uniforms below follow the same rule.
    if (sent.pretransformed != pretransformed && at(DeviceUniform::Pretransformed) >= 0) {
        backend_->setIntUniform(program, at(DeviceUniform::Pretransformed), pretransformed);
        sent.pretransformed = pretransformed;
    }
    const float viewport[2] = {float(target_.width), float(target_.height)};
    if ((sent.viewport[0] != viewport[0] || sent.viewport[1] != viewport[1]) && at(DeviceUniform::Viewport) >= 0) {
        backend_->setVectorUniform(program, at(DeviceUniform::Viewport), viewport, 2);
        sent.viewport[0] = viewport[0];
        sent.viewport[1] = viewport[1];
    }
    // One uniform carries both the enable switch and the function: with the alpha test off, 8 is
    // sent whatever RsAlphaFunc holds.
    int alphaFunc = renderStates_[RsAlphaTestEnable] ? int(renderStates_[RsAlphaFunc]) : 8;
    if (sent.alphaFunc != alphaFunc && at(DeviceUniform::AlphaFunc) >= 0) {
        backend_->setIntUniform(program, at(DeviceUniform::AlphaFunc), alphaFunc);
        sent.alphaFunc = alphaFunc;
    }
    // Only the low byte counts, so 0x1FF becomes 255. The value is sent on the 0 to 255 scale, not
    // as a fraction.
    float alphaRef = float(renderStates_[RsAlphaRef] & 0xFF);
    if (sent.alphaRef != alphaRef && at(DeviceUniform::AlphaRef) >= 0) {
        backend_->setVectorUniform(program, at(DeviceUniform::AlphaRef), &alphaRef, 1);
        sent.alphaRef = alphaRef;
    }
    // Only stage 0 decides this, and a cube texture there counts as no texture.
    int useTexture = textures_[0] && !textures_[0]->isCube() ? 1 : 0;
    if (sent.useTexture != useTexture && at(DeviceUniform::UseTexture) >= 0) {
        backend_->setIntUniform(program, at(DeviceUniform::UseTexture), useTexture);
        sent.useTexture = useTexture;
    }
}

// An explicitly set declaration wins over the FVF. Otherwise the declaration for the FVF is built
// on first use and kept in the map, so later draws with that FVF reuse the same object.
const VertexDeclaration* Device::currentDeclaration() {
    if (declaration_) return declaration_;
    auto found = fvfDeclarations_.find(fvf_);
    if (found == fvfDeclarations_.end()) {
        std::vector<VertexElement> elements = declarationFromFvf(fvf_);
        // The constructor receives a bare pointer without a count, so the list has to carry its
        // own end marker.
        elements.push_back(declEnd());
        found = fvfDeclarations_.emplace(fvf_, new VertexDeclaration(this, elements.data())).first;
    }
    return found->second;
}

void Device::sendInput(const VertexDeclaration& declaration, unsigned userStride) {
    // The stride is compared as well as the flag: going from stream draws (0) to user vertices of
    // stride 20 resends the input, a second draw of stride 20 doesn't, and going back to streams
    // does. The declaration isn't compared, so a change of declaration has to set `inputDirty_`.
    if (!inputDirty_ && sentUserStride_ == userStride) return;
    StreamBinding bindings[4];
    for (int i = 0; i < 4; ++i) {
        const Stream& stream = streams_[i];
        bindings[i].buffer = stream.buffer ? stream.buffer->handle() : 0;
        bindings[i].offset = stream.offset;
        bindings[i].stride = stream.stride;
        bindings[i].perInstance = (stream.frequency & StreamSourceInstanceData) != 0;
    }
    const std::vector<VertexElement>& elements = declaration.elements();
    backend_->setVertexInput(elements.data(), elements.size(), bindings, userStride);
    inputDirty_ = false;
    sentUserStride_ = userStride;
}

Result Device::draw(PrimitiveType type, unsigned primitiveCount, bool indexed, int baseVertex, unsigned start,
                    const void* userVertices, unsigned userStride) {
    // Comes first because `usable` also makes the context current, which the backend calls below
    // rely on.
    if (!usable()) return ErrorDeviceLost;
    if (!backBuffer_) return ErrorInvalidCall;
    sendTargets();
    // A draw of nothing succeeds, but only after pending target changes have gone to the backend.
    if (primitiveCount == 0) return Ok;
    // An effect pass's program takes precedence; without one the device's own program draws.
    ProgramId program = program_ ? program_ : fixedProgram_;
    if (!program) return ErrorInvalidCall;
    const VertexDeclaration* declaration = currentDeclaration();
    sendStates();
    backend_->useProgram(program);
    sendDeviceUniforms(program, *declaration);
    sendTextures();
    sendInput(*declaration, userVertices ? userStride : 0);

    bool depthStencil = depthStencil_ && renderStates_[RsZEnable];
    unsigned count = vertexCountOf(type, primitiveCount);
    if (userVertices) {
        backend_->drawUser(type, count, userVertices, userStride, depthStencil);
        return Ok;
    }
    // Stream 0 carries the instance count in the low 30 bits of its frequency, and the mask strips
    // the flag bits: StreamSourceIndexedData combined with 50 gives 50 instances. Without that
    // flag the count is 0.
    unsigned instances = (streams_[0].frequency & StreamSourceIndexedData) ? (streams_[0].frequency & 0x3FFFFFFFu) : 0;
    if (indexed)
        backend_->drawIndexed(type, indices_->handle(), indices_->format() == FormatIndex32, start, count, baseVertex,
                              instances, depthStencil);
    else
        backend_->draw(type, start, count, instances, depthStencil);
    return Ok;
}

}  // namespace platform::gfx
