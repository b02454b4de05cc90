// The game's drawing conventions on the OpenGL device: row-vector matrices, depth 0..1,
// clockwise front faces, blending, alpha test, several targets and the shared depth buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/DeviceTestHooks.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/GfxTestDevice.h"
#include "platform/math/Math3D.h"

namespace gfx = platform::gfx;

namespace {

// The member order must match colouredFvf, three floats and then the packed colour, because
// drawPrimitiveUP reads the array as raw memory with this struct's size as its stride. Positions
// are untransformed and pass through the device's matrices.
struct ColouredVertex {
    float x, y, z;
    uint32_t colour;
};
constexpr unsigned colouredFvf = gfx::FvfXyz | gfx::FvfDiffuse;

// Lighting goes off as well, since these vertices carry no normals and their colours must reach
// the target unchanged for the exact comparisons.
void noBlend(gfx::Device* device) {
    device->setRenderState(gfx::RsAlphaBlendEnable, 0);
    device->setRenderState(gfx::RsLighting, 0);
}

// Covers w x h pixels from the top-left corner, so callers pass smaller sizes to fill only a part.
// The corners run clockwise from the top left, and the fan makes two triangles of them. The vertex
// format stays set on the device, and later direct draws of ScreenVertex arrays rely on that.
void fullScreenQuad(gfx::Device* device, float w, float h, float z, uint32_t colour) {
    ScreenVertex quad[4] = {{0, 0, z, 1, colour, 0, 0}, {w, 0, z, 1, colour, 1, 0}, {w, h, z, 1, colour, 1, 1},
                            {0, h, z, 1, colour, 0, 1}};
    device->setFVF(screenVertexFvf);
    device->drawPrimitiveUP(gfx::PtTriangleFan, 2, quad, sizeof(ScreenVertex));
}

}  // namespace

using DeviceConventions = GfxTestDevice;

TEST_F(DeviceConventions, RowVectorMatricesPlaceGeometryAndFrontFacesAreClockwise) {
    // A triangle in normalised device coordinates, moved right by a translation matrix: its
    // vertices are row vectors, p' = p * M. Seen on screen it runs clockwise.
    device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000, 1.0f, 0);
    noBlend(device);
    Matrix world;
    matrixTranslation(&world, 0.5f, 0.0f, 0.0f);
    // Only the world matrix is set; the positions are device coordinates as long as the view and
    // projection are still identity.
    device->setTransform(gfx::TsWorld, &world);
    const ColouredVertex clockwise[3] = {{-0.2f, 0.2f, 0.5f, 0xFFFF0000}, {0.2f, 0.2f, 0.5f, 0xFFFF0000},
                                         {0.2f, -0.2f, 0.5f, 0xFFFF0000}};
    device->setFVF(colouredFvf);
    // Culling names the winding that is dropped, so this keeps clockwise triangles. The second
    // draw below reverses the state and must leave nothing.
    device->setRenderState(gfx::RsCullMode, gfx::CullCounterClockwise);
    device->drawPrimitiveUP(gfx::PtTriangleList, 1, clockwise, sizeof(ColouredVertex));
    std::vector<uint32_t> drawn = read();
    // (0.5 + 0.1, 0.1) in device coordinates lies in the triangle: x = 0.8 W, y = 0.45 H.
    EXPECT_EQ(at(drawn, unsigned(width * 0.80f), unsigned(height * 0.45f)), 0xFFFF0000u);
    // x = 0.55 W is 0.1 in device coordinates, inside the triangle had it not been moved. The next
    // point, 0.30 W or -0.4, would be covered if the translation went left instead of right.
    EXPECT_EQ(at(drawn, unsigned(width * 0.55f), unsigned(height * 0.45f)), 0xFF000000u);
    EXPECT_EQ(at(drawn, unsigned(width * 0.30f), unsigned(height * 0.45f)), 0xFF000000u);

    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    device->setRenderState(gfx::RsCullMode, gfx::CullClockwise);
    device->drawPrimitiveUP(gfx::PtTriangleList, 1, clockwise, sizeof(ColouredVertex));
    EXPECT_EQ(at(read(), unsigned(width * 0.80f), unsigned(height * 0.45f)), 0xFF000000u) << "clockwise is culled";
}

TEST_F(DeviceConventions, DepthRunsFromZeroToOneAndFailsBehindNearerGeometry) {
    device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000, 1.0f, 0);
    noBlend(device);
    device->setRenderState(gfx::RsCullMode, gfx::CullNone);
    // Strictly less: 0.0 passes against the cleared 1.0, then 0.3 fails against 0.0 in the top
    // half but passes in the bottom half.
    device->setRenderState(gfx::RsZFunc, gfx::CmpLess);
    // z 0.0 is the near plane and is drawn; 0.3 then covers 0.6 but not the other way round.
    fullScreenQuad(device, float(width), float(height) / 2, 0.0f, 0xFF0000FF);
    fullScreenQuad(device, float(width), float(height), 0.3f, 0xFF00FF00);
    // The quads are drawn from near to far, so without a depth test this last one would paint
    // everything red.
    fullScreenQuad(device, float(width), float(height), 0.6f, 0xFFFF0000);
    std::vector<uint32_t> pixels = read();
    EXPECT_EQ(at(pixels, 5, 5), 0xFF0000FFu);
    EXPECT_EQ(at(pixels, 5, height - 5), 0xFF00FF00u);
}

TEST_F(DeviceConventions, BlendOperationsAddAndMinAndTheAlphaTest) {
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF808080, 1.0f, 0);
    // Each step below draws into a band of its own, with tops at y = 0, 20, 40 and 60, and is read
    // back at the band's middle row. Depth testing is off, so the bands depend on blending and the
    // alpha test alone.
    device->setRenderState(gfx::RsZEnable, 0);
    device->setRenderState(gfx::RsCullMode, gfx::CullNone);
    device->setRenderState(gfx::RsAlphaBlendEnable, 1);
    device->setRenderState(gfx::RsSrcBlend, gfx::BlendSrcAlpha);
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
    // Each colour channel becomes (255 x 128 + 128 x 127) / 255, about 192 or 0xC0. The tolerance
    // of 2 below takes in the rounding.
    fullScreenQuad(device, 100, 10, 0.5f, 0x80FFFFFF);  // half white over grey
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpMin);
    // The minimum ignores the blend factors: 0x20, 0xFF and 0x40 against a grey of 0x80 leave
    // 0x20, 0x80 and 0x40. The draw uses the vertex format left set by fullScreenQuad.
    ScreenVertex quad[4] = {{0, 20, 0.5f, 1, 0xFF20FF40, 0, 0}, {100, 20, 0.5f, 1, 0xFF20FF40, 0, 0},
                            {100, 30, 0.5f, 1, 0xFF20FF40, 0, 0}, {0, 30, 0.5f, 1, 0xFF20FF40, 0, 0}};
    device->drawPrimitiveUP(gfx::PtTriangleFan, 2, quad, sizeof(ScreenVertex));
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
    // With blending off, a pixel that passes the alpha test is written as it is. Otherwise the red
    // of the last band would mix with the grey.
    device->setRenderState(gfx::RsAlphaBlendEnable, 0);
    device->setRenderState(gfx::RsAlphaTestEnable, 1);
    device->setRenderState(gfx::RsAlphaFunc, gfx::CmpGreater);
    device->setRenderState(gfx::RsAlphaRef, 0x80);
    for (ScreenVertex& v : quad) {
        v.y += 20;
        v.colour = 0x80FF0000;  // alpha 0x80 is not greater than 0x80: rejected
    }
    device->drawPrimitiveUP(gfx::PtTriangleFan, 2, quad, sizeof(ScreenVertex));
    // One step above the reference value, so these pixels pass: the two bands together pin the
    // comparison to strictly greater.
    for (ScreenVertex& v : quad) {
        v.y += 20;
        v.colour = 0x81FF0000;
    }
    device->drawPrimitiveUP(gfx::PtTriangleFan, 2, quad, sizeof(ScreenVertex));
    std::vector<uint32_t> pixels = read();
    EXPECT_LE(colourDistance(at(pixels, 50, 5) | 0xFF000000u, 0xFFBFBFBF), 2);  // alpha blends too
    EXPECT_EQ(at(pixels, 50, 25) & 0xFFFFFF, 0x208040u);  // per channel the smaller value
    EXPECT_EQ(at(pixels, 50, 45), 0xFF808080u);
    EXPECT_EQ(at(pixels, 50, 65) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(DeviceConventions, FourTargetsAreWrittenAtOnceAndTheR32FTargetHoldsDepth) {
    // The null entries let createTexture fill the array one by one.
    gfx::Texture* targets[4] = {};
    const int formats[4] = {gfx::FormatA8R8G8B8, gfx::FormatA8R8G8B8, gfx::FormatR32F, gfx::FormatA8R8G8B8};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(gfx::succeeded(device->createTexture(width, height, 1, gfx::UsageRenderTarget, formats[i],
                                                         gfx::PoolDefault, &targets[i], nullptr)));
    gfx::Surface* surfaces[4] = {};
    for (int i = 0; i < 4; ++i) {
        targets[i]->getSurfaceLevel(0, &surfaces[i]);
        device->setRenderTarget(unsigned(i), surfaces[i]);
        // Only the reference from getSurfaceLevel is given back. The pointers are used again below
        // for the fill and the readback, which relies on the textures keeping their levels alive,
        // so the textures are released last.
        surfaces[i]->release();
    }
    // This must come before the draw, which then replaces the fill in the left half only.
    device->colorFill(surfaces[2], nullptr, 0xFFFFFFFF);
    // Three outputs are constant colours and the third is the window depth, so each target can be
    // told apart when read back. The pass has no vertex stage; its geometry is the pre-placed quad
    // drawn inside it.
    const char* source =
        "technique gbuffer { pass p0 { ZEnable = true; CullMode = None; AlphaBlendEnable = false;\n"
        "  fragment { void main() {\n"
        "    outColor0 = vec4(1.0, 0.0, 0.0, 1.0); outColor1 = vec4(0.0, 1.0, 0.0, 1.0);\n"
        "    outColor2 = vec4(gl_FragCoord.z); outColor3 = vec4(0.0, 0.0, 1.0, 1.0); } } } }\n";
    gfx::Effect* effect = nullptr;
    gfx::Buffer* errors = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createEffect(device, source, unsigned(std::strlen(source)), nullptr, nullptr, 0,
                                                 nullptr, &effect, &errors)))
        << (errors ? static_cast<const char*>(errors->getBufferPointer()) : "");
    // Only depth is cleared, to keep the fill in the R32F target. The colour argument has no
    // effect without ClearTarget.
    device->clear(0, nullptr, gfx::ClearZBuffer, 0, 1.0f, 0);
    unsigned passes = 0;
    effect->begin(&passes, 0);
    effect->beginPass(0);
    // The left half at depth 0.25: column 10 is drawn, while column width - 10 keeps the fill.
    fullScreenQuad(device, float(width) / 2, float(height), 0.25f, 0xFFFFFFFF);
    effect->endPass();
    effect->end();
    gfx::Surface* back = nullptr;
    device->getBackBuffer(0, 0, 0, &back);
    // The back buffer returns to slot 0 and slots 1 to 3 are emptied before the textures are
    // released, so that the device no longer draws into them.
    device->setRenderTarget(0, back);
    back->release();
    for (unsigned i = 1; i < 4; ++i) device->setRenderTarget(i, nullptr);

    // The packed value is alpha, red, green, blue from the top byte down, so the shader's vec4(1,
    // 0, 0, 1) reads as 0xFFFF0000.
    EXPECT_EQ(at(read(surfaces[0]), 10, 10), 0xFFFF0000u);
    EXPECT_EQ(at(read(surfaces[1]), 10, 10), 0xFF00FF00u);
    EXPECT_EQ(at(read(surfaces[3]), 10, 10), 0xFF0000FFu);
    std::vector<float> depth = readFloats(surfaces[2]);
    EXPECT_NEAR(depth[10 * width + 10], 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(depth[10 * width + width - 10], 1.0f) << "the fill is 1.0 where nothing was drawn";
    effect->release();
    for (gfx::Texture* target : targets) target->release();
    // The count of default pool resources falls to 0 only if every reference taken above was given
    // back; a forgotten release shows up here.
    EXPECT_EQ(gfx::defaultPoolResources(device), 0);
}

TEST_F(DeviceConventions, TheDepthBufferIsSharedByRenderTargetsAndTheBackBuffer) {
    gfx::Texture* target = nullptr;
    ASSERT_TRUE(gfx::succeeded(device->createTexture(width, height, 1, gfx::UsageRenderTarget, gfx::FormatA8R8G8B8,
                                                     gfx::PoolDefault, &target, nullptr)));
    gfx::Surface* surface = nullptr;
    gfx::Surface* back = nullptr;
    target->getSurfaceLevel(0, &surface);
    device->getBackBuffer(0, 0, 0, &back);
    noBlend(device);
    device->setRenderState(gfx::RsCullMode, gfx::CullNone);
    // The only depth clear of the test. Another one after either change of target would wipe out
    // or hide the depth that the two passes are meant to share.
    device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000, 1.0f, 0);
    // An earlier pass into a target of its own writes depth 0.2 over the left half ...
    device->setRenderTarget(0, surface);
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    fullScreenQuad(device, float(width) / 2, float(height), 0.2f, 0xFFFFFFFF);
    // ... so a later pass on the back buffer at depth 0.5 shows only on the right.
    device->setRenderTarget(0, back);
    fullScreenQuad(device, float(width), float(height), 0.5f, 0xFF00FF00);
    std::vector<uint32_t> pixels = read();
    // Black is the back buffer's own clear colour: the white quad went into the other target, and
    // the green one failed here because 0.5 lies behind 0.2.
    EXPECT_EQ(at(pixels, 10, 10), 0xFF000000u);
    EXPECT_EQ(at(pixels, width - 10, 10), 0xFF00FF00u);
    surface->release();
    back->release();
    target->release();
}

TEST_F(DeviceConventions, ColorFillAndStretchRectWorkOnTargetSurfaces) {
    gfx::Texture* a = nullptr;
    gfx::Texture* b = nullptr;
    device->createTexture(64, 32, 1, gfx::UsageRenderTarget, gfx::FormatA8R8G8B8, gfx::PoolDefault, &a, nullptr);
    device->createTexture(64, 32, 1, gfx::UsageRenderTarget, gfx::FormatA8R8G8B8, gfx::PoolDefault, &b, nullptr);
    gfx::Surface* sa = nullptr;
    gfx::Surface* sb = nullptr;
    a->getSurfaceLevel(0, &sa);
    b->getSurfaceLevel(0, &sb);
    device->colorFill(sa, nullptr, 0xFF112233);
    // Right and bottom are exclusive: the rectangle covers columns 0 to 7 and rows 0 to 3, so (7,
    // 3) is its last pixel and (7, 4) is already outside.
    gfx::Rect topLeft{0, 0, 8, 4};
    device->colorFill(sa, &topLeft, 0xFFAA0000);
    // Null rectangles copy the whole surface. Both are 64 x 32, so the linear filter has nothing
    // to scale and the colours can be compared exactly.
    device->stretchRect(sa, nullptr, sb, nullptr, gfx::FilterLinear);
    std::vector<uint32_t> pixels = read(sb);
    EXPECT_EQ(pixels[0], 0xFFAA0000u);
    EXPECT_EQ(pixels[3 * 64 + 7], 0xFFAA0000u);
    EXPECT_EQ(pixels[4 * 64 + 7], 0xFF112233u) << "rows run top first in fills and copies";
    EXPECT_EQ(pixels[31 * 64 + 63], 0xFF112233u);
    sa->release();
    sb->release();
    a->release();
    b->release();
}

TEST_F(DeviceConventions, FillsAndCopiesOfTheBackBufferKeepRowsTopFirst) {
    gfx::Surface* back = nullptr;
    device->getBackBuffer(0, 0, 0, &back);
    gfx::Texture* texture = nullptr;
    device->createTexture(64, 32, 1, gfx::UsageRenderTarget, gfx::FormatA8R8G8B8, gfx::PoolDefault, &texture, nullptr);
    gfx::Surface* target = nullptr;
    texture->getSurfaceLevel(0, &target);

    device->colorFill(back, nullptr, 0xFF000000);
    gfx::Rect topLeft{0, 0, 8, 4};
    EXPECT_TRUE(gfx::succeeded(device->colorFill(back, &topLeft, 0xFFAA0000)));
    std::vector<uint32_t> pixels = read();
    // The last pixel inside the filled corner, followed by its neighbours below and to the right.
    // The bottom row is checked too, since a fill counted from the bottom would land there.
    EXPECT_EQ(at(pixels, 7, 3), 0xFFAA0000u);
    EXPECT_EQ(at(pixels, 7, 4), 0xFF000000u);
    EXPECT_EQ(at(pixels, 8, 0), 0xFF000000u);
    EXPECT_EQ(at(pixels, 0, height - 1), 0xFF000000u);

    // The back buffer's top-left corner into the texture, then the texture into the back
    // buffer's bottom-right corner: both copies keep the top row on top.
    device->colorFill(target, nullptr, 0xFF0000FF);
    gfx::Rect corner{0, 0, 16, 8};
    EXPECT_TRUE(gfx::succeeded(device->stretchRect(back, &corner, target, &corner, gfx::FilterPoint)));
    std::vector<uint32_t> copied = read(target);
    EXPECT_EQ(copied[3 * 64 + 7], 0xFFAA0000u);
    EXPECT_EQ(copied[4 * 64 + 7], 0xFF000000u);
    // Row 8 is the first below the copied 16 x 8 corner and must still be blue.
    EXPECT_EQ(copied[8 * 64 + 0], 0xFF0000FFu);
    // The destination is 64 x 32, the size of the texture, so texel (7, 3) lands on pixel (width -
    // 57, height - 29) without scaling.
    gfx::Rect bottomRight{int(width) - 64, int(height) - 32, int(width), int(height)};
    EXPECT_TRUE(gfx::succeeded(device->stretchRect(target, nullptr, back, &bottomRight, gfx::FilterPoint)));
    pixels = read();
    EXPECT_EQ(at(pixels, width - 64 + 7, height - 32 + 3), 0xFFAA0000u);
    EXPECT_EQ(at(pixels, width - 64 + 7, height - 32 + 4), 0xFF000000u);
    EXPECT_EQ(at(pixels, width - 1, height - 1), 0xFF0000FFu);
    // Column width - 65 is the last one left of the destination and keeps the black of the first
    // fill.
    EXPECT_EQ(at(pixels, width - 65, height - 1), 0xFF000000u);
    target->release();
    texture->release();
    back->release();
}

TEST_F(DeviceConventions, InstancedDrawingTakesOneStreamPerVertexAndOnePerInstance) {
    // Stream 0: a quad of 10 x 10 pixels; stream 1: one screen offset per instance.
    const float quad[4][5] = {{0, 0, 0.5f, 0, 0}, {10, 0, 0.5f, 1, 0}, {10, 10, 0.5f, 1, 1}, {0, 10, 0.5f, 0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const float offsets[3][3] = {{20, 20, 0}, {60, 20, 0}, {100, 40, 0}};
    gfx::VertexBuffer* vertices = nullptr;
    gfx::VertexBuffer* instances = nullptr;
    gfx::IndexBuffer* indexBuffer = nullptr;
    void* data = nullptr;
    // The buffer takes 4 vertices of 5 floats, position and texture coordinate, which makes the
    // stride of 20 bytes used for stream 0 below. The offsets are 3 floats each, hence 12 for
    // stream 1.
    device->createVertexBuffer(sizeof quad, 0, 0, gfx::PoolDefault, &vertices, nullptr);
    vertices->lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof quad);
    vertices->unlock();
    device->createVertexBuffer(sizeof offsets, 0, 0, gfx::PoolDefault, &instances, nullptr);
    instances->lock(0, 0, &data, 0);
    std::memcpy(data, offsets, sizeof offsets);
    instances->unlock();
    device->createIndexBuffer(sizeof indices, 0, gfx::FormatIndex16, gfx::PoolDefault, &indexBuffer, nullptr);
    indexBuffer->lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    indexBuffer->unlock();
    // Both streams supply a position, told apart by the usage index in the last column: index 0 is
    // the corner, and index 1 is the instance offset that the shader reads as inPosition1.
    const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclFloat3, 0, gfx::DeclUsagePosition, 0},
        {0, 12, gfx::DeclFloat2, 0, gfx::DeclUsageTexCoord, 0},
        {1, 0, gfx::DeclFloat3, 0, gfx::DeclUsagePosition, 1},
        gfx::declEnd(),
    };
    gfx::VertexDeclaration* declaration = nullptr;
    device->createVertexDeclaration(elements, &declaration);
    // Adds corner and offset in pixels and maps them to clip space: x = 20 becomes 20 / 320 x 2 -
    // 1 = -0.875. y is negated because pixel rows count downward. The viewport size is fixed in
    // the source, so the sampled pixels below only fit a 320 x 240 target.
    const char* source =
        "float2 Viewport = {320.0, 240.0};\n"
        "technique instanced { pass { ZEnable = false; CullMode = None; AlphaBlendEnable = false;\n"
        "  vertex { void main() { vec2 p = (inPosition.xy + inPosition1.xy) / Viewport * 2.0 - 1.0;\n"
        "    gl_Position = vec4(p.x, -p.y, 0.5, 1.0); } }\n"
        "  fragment { void main() { outColor0 = vec4(1.0, 1.0, 0.0, 1.0); } } } }\n";
    gfx::Effect* effect = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createEffect(device, source, unsigned(std::strlen(source)), nullptr, nullptr, 0,
                                                 nullptr, &effect, nullptr)));
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    device->setVertexDeclaration(declaration);
    device->setStreamSource(0, vertices, 0, 20);
    // The low bits hold a count: stream 0 is repeated for 3 instances, while the 1 on stream 1
    // moves it on by one offset after each instance.
    device->setStreamSourceFreq(0, gfx::StreamSourceIndexedData | 3);
    device->setStreamSource(1, instances, 0, 12);
    device->setStreamSourceFreq(1, gfx::StreamSourceInstanceData | 1);
    device->setIndices(indexBuffer);
    effect->begin(nullptr, 0);
    effect->beginPass(0);
    // The counts describe one instance, 4 vertices and 2 triangles; the stream frequencies turn
    // that into 6 triangles.
    device->drawIndexedPrimitive(gfx::PtTriangleList, 0, 0, 4, 0, 2);
    effect->endPass();
    effect->end();
    // Back to 1, or later draws on this device would still be treated as instanced.
    device->setStreamSourceFreq(0, 1);
    device->setStreamSourceFreq(1, 1);
    std::vector<uint32_t> pixels = read();
    // Each sample lies 5 pixels into a 10 x 10 quad, one for each offset.
    EXPECT_EQ(at(pixels, 25, 25), 0xFFFFFF00u);
    EXPECT_EQ(at(pixels, 65, 25), 0xFFFFFF00u);
    EXPECT_EQ(at(pixels, 105, 45), 0xFFFFFF00u);
    // The first point lies in the gap between the first two quads. The second is where the third
    // quad would be if its own y offset of 40 were not applied.
    EXPECT_EQ(at(pixels, 45, 25), 0xFF000000u);
    EXPECT_EQ(at(pixels, 105, 25), 0xFF000000u);
    // The streams and indices are unbound before their buffers are released below.
    device->setStreamSource(0, nullptr, 0, 0);
    device->setStreamSource(1, nullptr, 0, 0);
    device->setIndices(nullptr);
    effect->release();
    declaration->release();
    vertices->release();
    instances->release();
    indexBuffer->release();
}

TEST_F(DeviceConventions, AnOffScreenSurfaceUploadsIntoATextureLevel) {
    gfx::Texture* texture = nullptr;
    device->createTexture(8, 1, 1, gfx::UsageDynamic, gfx::FormatA32B32G32R32F, gfx::PoolDefault, &texture, nullptr);
    gfx::Surface* staging = nullptr;
    // The staging surface is larger than the texture on purpose, so the upload has to respect the
    // source rectangle and the differing row lengths.
    ASSERT_TRUE(gfx::succeeded(device->createOffscreenPlainSurface(16, 2, gfx::FormatA32B32G32R32F, gfx::PoolSystemMem,
                                                                   &staging, nullptr)));
    gfx::LockedRect locked;
    staging->lockRect(&locked, nullptr, 0);
    // A row is 16 texels of 4 floats, 16 x 16 = 256 bytes. The pitch is in bytes, not in floats.
    EXPECT_EQ(locked.pitch, 256);
    float* texels = static_cast<float*>(locked.bits);
    // Values below 0 and above 1 show that the floats arrive unclamped.
    texels[0] = -0.5f;
    texels[1] = 3.0f;
    texels[2] = 1.0f;
    staging->unlockRect();
    gfx::Surface* level = nullptr;
    texture->getSurfaceLevel(0, &level);
    // One row of 8 texels, exactly the size of the texture's only level; the null destination
    // places it at the level's top-left corner.
    gfx::Rect source{0, 0, 8, 1};
    EXPECT_TRUE(gfx::succeeded(device->updateSurface(staging, &source, level, nullptr)));
    gfx::LockedRect copied;
    // The texture is read back directly rather than drawn, so no filter or target format can alter
    // the values. The lock must succeed before the bits are used.
    ASSERT_TRUE(gfx::succeeded(texture->lockRect(0, &copied, nullptr, gfx::LockReadOnly)));
    EXPECT_EQ(static_cast<float*>(copied.bits)[0], -0.5f);
    EXPECT_EQ(static_cast<float*>(copied.bits)[1], 3.0f);
    texture->unlockRect(0);
    level->release();
    staging->release();
    texture->release();
    EXPECT_EQ(gfx::defaultPoolResources(device), 0);
}
