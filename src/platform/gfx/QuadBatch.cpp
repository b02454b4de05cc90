/*
 * Collects quads as triangles in memory and draws them in one call for each run of quads with the
 * same texture. begin() optionally saves the device's state and sets its own, add() gathers and
 * flushes when the texture changes, and end() draws the rest and puts the saved state back. Calls
 * outside a begin/end pair do nothing, and a second begin() is ignored, so pairs do not nest.
 */
#include "platform/gfx/QuadBatch.h"

namespace platform::gfx {
namespace {

// Each render state that begin() sets must be listed here, or end() will not restore it.
const int batchStates[] = {RsAlphaBlendEnable, RsSrcBlend, RsDestBlend, RsBlendOp, RsAlphaTestEnable, RsAlphaFunc,
                           RsAlphaRef, RsCullMode, RsZEnable, RsFillMode, RsColorWriteEnable,
                           RsSeparateAlphaBlendEnable, RsLighting};
// Must describe Vertex field by field: four position floats, a colour and two texture floats, 28
// bytes in all.
constexpr unsigned quadFvf = FvfXyzRhw | FvfDiffuse | FvfTex1;

}  // namespace

QuadBatch::~QuadBatch() {
    // Quads still waiting are drawn here, so the device must outlive an active batch.
    if (active_) end();
}

void QuadBatch::begin(bool alphaBlend, bool saveState) {
    if (active_) return;
    active_ = true;
    saved_ = saveState;
    if (saveState) {
        savedStates_.clear();
        for (int state : batchStates) {
            unsigned value = 0;
            device_->getRenderState(RenderState(state), &value);
            savedStates_.push_back({state, value});
        }
        // Sampler state ids start at 1, so slot 0 stays unused.
        for (int s = 1; s < samplerStateCount; ++s) device_->getSamplerState(0, SamplerState(s), &savedSampler_[s]);
        device_->getTexture(0, &savedTexture_);
        device_->getFVF(&savedFvf_);
        device_->getVertexDeclaration(&savedDeclaration_);
    }
    device_->setRenderState(RsAlphaBlendEnable, alphaBlend ? 1 : 0);
    device_->setRenderState(RsSrcBlend, BlendSrcAlpha);
    device_->setRenderState(RsDestBlend, BlendInvSrcAlpha);
    device_->setRenderState(RsBlendOp, BlendOpAdd);
    device_->setRenderState(RsSeparateAlphaBlendEnable, 0);
    // Together with the reference value of 0, this drops pixels whose alpha is zero.
    device_->setRenderState(RsAlphaTestEnable, 1);
    device_->setRenderState(RsAlphaFunc, CmpGreater);
    device_->setRenderState(RsAlphaRef, 0);
    device_->setRenderState(RsCullMode, CullNone);
    device_->setRenderState(RsZEnable, 0);
    device_->setRenderState(RsFillMode, FillSolid);
    device_->setRenderState(RsColorWriteEnable, 0xF);
    device_->setRenderState(RsLighting, 0);
    device_->setSamplerState(0, SampAddressU, AddressClamp);
    device_->setSamplerState(0, SampAddressV, AddressClamp);
    device_->setSamplerState(0, SampMinFilter, FilterLinear);
    device_->setSamplerState(0, SampMagFilter, FilterLinear);
    device_->setSamplerState(0, SampMipFilter, FilterLinear);
    device_->setShaderProgram(0);
}

void QuadBatch::add(BaseTexture* texture, const float corners[4][3], float u0, float v0, float u1, float v1,
                    Color colour) {
    if (!active_ || !texture) return;
    // The waiting quads belong to the previous texture and must be drawn before it is replaced.
    // The batch takes no reference, so a texture has to stay alive until its quads are flushed.
    if (texture != texture_) flush();
    texture_ = texture;
    const float u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
    // Two triangles sharing the diagonal from top-left to bottom-right, so a quad costs six
    // vertices.
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        // Pixel centres sit on integers, so an edge at x lies half a pixel before the centre x.
        vertices_.push_back(Vertex{corners[i][0] - 0.5f, corners[i][1] - 0.5f, corners[i][2], 1.0f, colour, u[i], v[i]});
    }
}

void QuadBatch::flush() {
    if (vertices_.empty() || !texture_) {
        vertices_.clear();
        return;
    }
    device_->setTexture(0, texture_);
    device_->setFVF(quadFvf);
    device_->drawPrimitiveUP(PtTriangleList, unsigned(vertices_.size() / 3), vertices_.data(), sizeof(Vertex));
    vertices_.clear();
}

void QuadBatch::end() {
    if (!active_) return;
    flush();
    // Forgotten so that the next begin() does not start with a pointer to a texture that may be
    // gone by then.
    texture_ = nullptr;
    active_ = false;
    if (!saved_) return;
    for (const auto& state : savedStates_) device_->setRenderState(RenderState(state.first), state.second);
    for (int s = 1; s < samplerStateCount; ++s) device_->setSamplerState(0, SamplerState(s), savedSampler_[s]);
    device_->setTexture(0, savedTexture_);
    // Gives back the reference that getTexture() handed out in begin().
    if (savedTexture_) savedTexture_->release();
    savedTexture_ = nullptr;
    // A vertex declaration and a vertex format are alternative ways to describe the input, so just
    // one is restored; the format counts only when no declaration was set.
    if (savedDeclaration_) {
        device_->setVertexDeclaration(savedDeclaration_);
        savedDeclaration_->release();
        savedDeclaration_ = nullptr;
    } else {
        device_->setFVF(savedFvf_);
    }
}

}  // namespace platform::gfx
