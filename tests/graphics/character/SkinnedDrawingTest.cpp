// Skinned characters on a real device: the bone palette moves the mesh with the skeleton, and a
// converted ".mesh" covers exactly the pixels of the library's own skinned mesh.
#include <gtest/gtest.h>

#include <cal3d/bone.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/model.h>
#include <cal3d/renderer.h>
#include <cal3d/skeleton.h>

#include <string>

#include "graphics/character/CCoreModel.h"
#include "graphics/character/CharacterEntityFixture.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/mesh/Mesh.h"
#include "platform/gfx/Effect.h"
#include "platform/math/Projections.h"
#include "platform/math/VectorTransforms.h"

namespace gfx = platform::gfx;

namespace {

// Poses a character through its animation component, draws it, reads the frame back and compares
// pixels. One camera, set up by the fixture, serves the effect, the fixed pipeline and the
// projection of bone positions, so all three agree on where a point lands. Each test updates the
// animation before it clears, draws and reads, because the drawn mesh and the bone positions both
// follow the current pose. A pixel counts as drawn when it differs from this clear colour, so a
// surface shaded to opaque black would count as empty.
constexpr uint32_t background = 0xFF000000u;

class SkinnedDrawing : public CharacterEntities {
protected:
    void SetUp() override {
        CharacterEntities::SetUp();
        application.loadEffect((std::string(DUSKWEND_RUN_DIR) + "/data/shaders/shaders.fx").c_str());
        ASSERT_NE(application.effect, nullptr);
        // With a single white texel, differences in brightness across the body cannot come from
        // texture detail.
        white = makeTexture(1, 1, {0xFFFFFFFFu});
        application.effect->setTexture("Diffuse", white);
        Vector3 eye(0, 1.0f, 3.2f), at(0, 1.0f, 0), up(0, 1, 0);
        matrixLookAtRH(&view, &eye, &at, &up);
        matrixPerspectiveFovRH(&projection, 0.8f, float(width) / float(height), 0.1f, 50.0f);
        matrixMultiply(&viewProjection, &view, &projection);
        application.effect->setMatrix("ViewProjection", &viewProjection);
    }
    void TearDown() override {
        // A failed assertion in SetUp still leads here, perhaps before the texture was made, hence
        // the null check. The texture and the effect go before the base fixture takes down its own
        // state.
        if (white) white->release();
        application.releaseEffect();
        CharacterEntities::TearDown();
    }

    // Depth returns to 1, the far end, so nothing left from an earlier drawing can hide the next
    // one.
    void clear() { device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, background, 1.0f, 0); }
    // Every group of the given meshes of the character, as the renderer draws them.
    void drawCharacter(CharacterInstance* character, const std::vector<int>& meshes, const char* technique = "tech_fwd_skin") {
        gfx::Effect* effect = application.effect;
        effect->setTechnique(technique);
        for (int mesh : meshes) {
            for (size_t group = 0; group < character->getCCoreModel()->getMeshes()[size_t(mesh)]->getGroups().size(); ++group) {
                unsigned passes = 0;
                effect->begin(&passes, 0);
                for (unsigned pass = 0; pass < passes; ++pass) {
                    effect->beginPass(pass);
                    // The group index counts within its own mesh and starts again at 0 for the
                    // next one. The call has to sit between beginPass and endPass, while the
                    // pass's shaders and states are in force.
                    character->renderSkinnedGroup(int(group), mesh);
                    effect->endPass();
                }
                effect->end();
            }
        }
    }
    std::vector<int> allMeshes(CharacterInstance* character) {
        std::vector<int> meshes;
        for (size_t i = 0; i < character->getCCoreModel()->getMeshes().size(); ++i) meshes.push_back(int(i));
        return meshes;
    }
    // The pixel a world point lands on.
    std::pair<unsigned, unsigned> pixelOf(const CalVector& p) {
        Vector3 world(p.x, p.y, p.z), ndc;
        vec3TransformCoord(&ndc, &world, &viewProjection);
        // Maps -1..1 to pixels and flips y, since rows count downward: ndc (0, 0) gives (width /
        // 2, height / 2). A point outside the view has no valid pixel here, so callers pass points
        // that are in view.
        return {unsigned((ndc.x + 1.0f) * 0.5f * float(width)), unsigned((1.0f - ndc.y) * 0.5f * float(height))};
    }
    // Gives the position from the last updateAnimation, so it must be read again after each new
    // pose. pixelOf applies no world matrix, so the tests treat this position as a world position.
    CalVector boneAt(AnimationComponent* animation, const char* name) {
        int id = animation->getCoreModel()->getCoreSkeleton()->getCoreBoneId(name);
        return animation->getCharacter()->getModel()->getSkeleton()->getBone(id)->getTranslationAbsolute();
    }
    // Whether anything was drawn within two pixels of the point.
    bool coveredNear(const std::vector<uint32_t>& pixels, std::pair<unsigned, unsigned> p) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                // The sums are made in int because an unsigned 0 minus 2 would wrap to a huge
                // value. Neighbours beyond the frame's edge are skipped, so a point near the
                // border is judged by fewer than 25 pixels.
                int x = int(p.first) + dx, y = int(p.second) + dy;
                if (x >= 0 && y >= 0 && x < int(width) && y < int(height) && at(pixels, unsigned(x), unsigned(y)) != background)
                    return true;
            }
        return false;
    }

    gfx::Texture* white = nullptr;
    Matrix view, projection, viewProjection;
};

}  // namespace

TEST_F(SkinnedDrawing, ARaisedArmMovesTheDrawnArmAndNothingElse) {
    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    CharacterInstance* character = player->getCharacter();
    device->setRenderState(gfx::RsCullMode, gfx::CullClockwise);
    // A step of no time puts the skeleton in its resting pose before any bone is read or drawn.
    player->updateAnimation(0.0f, false);
    CalVector handDown = boneAt(player, "Bip001 R Hand"), head = boneAt(player, "Bip001 Head"),
              knee = boneAt(player, "Bip001 L Calf");
    clear();
    drawCharacter(character, allMeshes(character));
    std::vector<uint32_t> resting = read();

    player->executeAction("summon", 0.0f, 0.0f, 1.0f, false);
    player->updateAnimation(0.8f, false);
    CalVector handUp = boneAt(player, "Bip001 R Hand");
    ASSERT_GT(handUp.y, head.y) << "the summoning hand is raised over the head";
    clear();
    drawCharacter(character, allMeshes(character));
    std::vector<uint32_t> summoning = read();

    // The leg point is shifted from the calf bone 0.1 up and 0.08 toward the camera, which looks
    // along -z from z = 3.2.
    auto up = pixelOf(handUp), down = pixelOf(handDown), leg = pixelOf(knee + CalVector(0, 0.1f, 0.08f));
    EXPECT_FALSE(coveredNear(resting, up)) << "nothing above the head at rest";
    EXPECT_TRUE(coveredNear(summoning, up)) << "the raised hand is drawn";
    EXPECT_TRUE(coveredNear(resting, down));
    EXPECT_EQ(at(resting, leg.first, leg.second), at(summoning, leg.first, leg.second)) << "the legs did not move";
    // Without this, the equality above would also hold if both frames showed bare background
    // there.
    EXPECT_NE(at(resting, leg.first, leg.second), background);

    // The faces toward the camera are the ones drawn under the renderer's culling: lit by the key
    // light that comes from the camera's side, brighter than the ambient share alone.
    uint32_t chest = at(resting, pixelOf(boneAt(player, "Bip001 Spine2")).first, pixelOf(boneAt(player, "Bip001 Spine2")).second);
    // Compares the green channel: 0.4 * 255 is 102, so with the margin the chest has to be
    // brighter than 122.
    EXPECT_GT(int((chest >> 8) & 0xFF), int(0.4f * 255) + 20) << std::hex << chest;

    int changed = 0;
    for (size_t i = 0; i < resting.size(); ++i) changed += resting[i] != summoning[i];
    EXPECT_GT(changed, 100);
    // The lower bound proves that the arm moved; this upper one, a tenth of the frame, fails if
    // the whole body shifts.
    EXPECT_LT(changed, int(resting.size()) / 10) << "only the arm";
}

TEST_F(SkinnedDrawing, AConvertedMeshCoversThePixelsOfTheLibrarysSkinnedMesh) {
    AnimationComponent* guard = makeCharacter("xu", "DEFAULT");
    CharacterInstance* character = guard->getCharacter();
    ASSERT_GE(guard->getCoreModel()->currentCoreMeshId, 0) << "converted at this load, so the library's mesh is attached";
    // With culling off, winding cannot make one of the two drawings lose triangles, so only their
    // shapes are compared.
    device->setRenderState(gfx::RsCullMode, gfx::CullNone);
    guard->clearAllCycles(0.0f);
    guard->executeAction("unsheathe", 0.0f, 0.0f, 1.0f, false);
    // The pose is set once for both drawings. Another update between them would move one
    // silhouette against the other.
    guard->updateAnimation(1.0f, false);

    // The body, the last mesh loaded, through the palette and the skinned technique.
    clear();
    drawCharacter(character, {2});
    std::vector<uint32_t> converted = read();

    // The same body skinned by the library itself, drawn as plain triangles.
    CalRenderer* renderer = character->getModel()->getRenderer();
    // The library hands out vertices and faces of the selected submesh only, so the selection
    // comes before the counts and the copies, all between beginRendering and endRendering.
    ASSERT_TRUE(renderer->beginRendering());
    ASSERT_TRUE(renderer->selectMeshSubmesh(0, 0));
    std::vector<float> vertices(size_t(renderer->getVertexCount()) * 3);
    std::vector<CalIndex> faces(size_t(renderer->getFaceCount()) * 3);
    renderer->getVertices(vertices.data());
    renderer->getFaces(faces.data());
    renderer->endRendering();
    // The field order has to match the vertex format set below: position first, then the packed
    // colour, 16 bytes in all.
    struct Coloured {
        float x, y, z;
        uint32_t colour;
    };
    std::vector<Coloured> triangles;
    // The indexed faces are unrolled because the draw call below takes vertices in order, three to
    // a triangle. Index 4, for instance, reads floats 12, 13 and 14.
    for (CalIndex index : faces)
        triangles.push_back({vertices[size_t(index) * 3], vertices[size_t(index) * 3 + 1], vertices[size_t(index) * 3 + 2], 0xFFFFFFFFu});
    // The library's vertices are already skinned, so the world matrix stays identity; view and
    // projection are the ones multiplied into the effect's ViewProjection.
    Matrix identity;
    matrixIdentity(&identity);
    device->setTransform(gfx::TsWorld, &identity);
    device->setTransform(gfx::TsView, &view);
    device->setTransform(gfx::TsProjection, &projection);
    // Unlit, the vertices keep their white, which can never equal the background.
    device->setRenderState(gfx::RsLighting, 0);
    clear();
    device->setFVF(gfx::FvfXyz | gfx::FvfDiffuse);
    device->drawPrimitiveUP(gfx::PtTriangleList, unsigned(triangles.size() / 3), triangles.data(), sizeof(Coloured));
    std::vector<uint32_t> library = read();

    int coveredConverted = 0, coveredLibrary = 0, differing = 0;
    for (size_t i = 0; i < converted.size(); ++i) {
        bool a = converted[i] != background, b = library[i] != background;
        coveredConverted += a;
        coveredLibrary += b;
        // Counts pixels covered in just one frame. Equal totals alone would miss a silhouette of
        // the same size in another place.
        differing += a != b;
    }
    // Also keeps the tolerance below meaningful: the integer division by 200 gives 20 for 4000
    // covered pixels, but would give 0 for fewer than 200.
    EXPECT_GT(coveredLibrary, 2000) << "the body fills a good part of the view";
    EXPECT_NEAR(coveredConverted, coveredLibrary, coveredLibrary / 200);
    EXPECT_LT(differing, coveredLibrary / 200) << "the same silhouette, up to the odd edge pixel";
}
