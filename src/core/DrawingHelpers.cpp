/*
 * Draws debug lines, quads and text on the application's device, and returns without drawing while
 * the device, mesh or font it needs is null. Lines and the full-screen quad go to the device
 * straight from memory, while the textured quad uses a mesh from the shared cache. Each device
 * helper sets the vertex format or states it relies on and mostly leaves them changed, so later
 * drawing must set its own. Only drawTexturedQuad reads transforms back, to restore the view and
 * projection it replaces.
 */
#include "core/DrawingHelpers.h"

#include <cstdarg>
#include <cstdio>

#include "core/Application.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Font.h"

namespace gfx = platform::gfx;

namespace {

struct LineVertex {
    float x, y, z;
    uint32_t colour;
};
// The size is also the stride given to the draw call: three 4-byte floats and a 4-byte colour, in
// the order the vertex format expects, with no padding.
static_assert(sizeof(LineVertex) == 16, "debug line vertices are 16 bytes");

struct ScreenQuadVertex {
    float x, y, z, rhw, u, v;
};
static_assert(sizeof(ScreenQuadVertex) == 24, "screen quad vertices are 24 bytes");

}  // namespace

void drawDebugLine(const Vector3& from, const Vector3& to, uint32_t colour) {
    gfx::Device* device = application.device;
    if (!device) return;
    const LineVertex line[2] = {{from.x, from.y, from.z, colour}, {to.x, to.y, to.z, colour}};
    device->setFVF(gfx::FvfXyz | gfx::FvfDiffuse);
    device->drawPrimitiveUP(gfx::PtLineList, 1, line, sizeof(LineVertex));
}

void drawDebugLine(const btVector3& from, const btVector3& to, uint32_t colour) {
    drawDebugLine(Vector3(from.x(), from.y(), from.z()), Vector3(to.x(), to.y(), to.z()), colour);
}

void drawScreenQuad(float w, float h) {
    gfx::Device* device = application.device;
    if (!device) return;
    static ScreenQuadVertex quad[4];
    static bool built = false;
    if (!built) {
        // Built once from the first caller's size; every caller passes the back-buffer size.
        const float du = 0.5f / w, dv = 0.5f / h;
        // The corners go round the edge, so the fan makes triangles 0-1-2 and 0-2-3. At 800 x 600,
        // du is 0.5 / 800 = 0.000625, so u runs from 0.000625 to 1.000625. Positions are already
        // in pixels, so the current transforms do not affect them.
        quad[0] = {0, 0, 0.5f, 1, 0 + du, 0 + dv};
        quad[1] = {w, 0, 0.5f, 1, 1 + du, 0 + dv};
        quad[2] = {w, h, 0.5f, 1, 1 + du, 1 + dv};
        quad[3] = {0, h, 0.5f, 1, 0 + du, 1 + dv};
        built = true;
    }
    device->setFVF(gfx::FvfXyzRhw | gfx::FvfTex1);
    device->drawPrimitiveUP(gfx::PtTriangleFan, 2, quad, sizeof(ScreenQuadVertex));
}

void drawTexturedQuad(const char* texture, float x, float y, const Matrix* world) {
    gfx::Device* device = application.device;
    CMesh* mesh = MeshCache::getInstance().getMesh("quadmesh");
    if (!device || !mesh) return;
    Matrix oldView, oldProjection, view, projection;
    device->getTransform(gfx::TsView, &oldView);
    device->getTransform(gfx::TsProjection, &oldProjection);
    // The orthographic matrix goes in the view slot and the translation in the projection slot.
    // The view applies first, so (x, y) shifts the finished coordinates and is not scaled by the
    // screen size. At a width of 800 the view is 400 units wide: a vertex at 100 lands at 100 * 2
    // / 400 = 0.5, and x = 0.25 moves it to 0.75.
    matrixOrthoLH(&view, float(application.width / 2), float(application.height / 2), -1.0f, 1.0f);
    matrixTranslation(&projection, x, y, 0.0f);
    device->setTransform(gfx::TsView, &view);
    device->setTransform(gfx::TsProjection, &projection);
    // With a null world the quad uses whatever world transform was set last; one given here stays
    // set after the call.
    if (world) device->setTransform(gfx::TsWorld, world);
    device->setTexture(0, TextureManager::getInstance().getTexture(texture));
    device->setRenderState(gfx::RsCullMode, gfx::CullNone);
    device->setRenderState(gfx::RsAlphaBlendEnable, 1);
    device->setRenderState(gfx::RsSrcBlend, gfx::BlendSrcAlpha);
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    mesh->render();
    device->setTexture(0, nullptr);
    // Blending is switched off rather than put back to its earlier state, so a caller that had it
    // on must enable it again.
    device->setRenderState(gfx::RsAlphaBlendEnable, 0);
    device->setTransform(gfx::TsView, &oldView);
    device->setTransform(gfx::TsProjection, &oldProjection);
}

void drawDebugText(float x, float y, uint32_t colour, const char* format, ...) {
    if (!application.smallFont) return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    gfx::Rect rect{int(x), int(y), int(x + 1000), int(y + 1000)};
    application.smallFont->drawText(nullptr, text, -1, &rect, 0, colour);
}
