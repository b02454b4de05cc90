// Particle effects drawn into a real frame: an additive effect lights the pixels where its
// particles are and nowhere else, and a sorted effect blends its particles far to near.
#include <gtest/gtest.h>

#include <memory>

#include "core/Application.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "support/GameFrames.h"
#include "support/LevelFolder.h"

namespace gfx = platform::gfx;

namespace {

// Draws hand-placed particles through the real renderer and reads the pixels back. The fixture
// starts an empty level and fixes the camera five units in front of the origin; make() then gives
// an entity an effect whose whole pool is invisible. A test fills in the few particles it wants,
// calls sortAndBuildInstances() to turn them into instances, and only then drawLate(). No test
// runs the effect's update(), so positions, colours and distances stay as set by hand.
const char* const emptyLevel = R"(<scene subFile="empty"></scene>)";

class ParticleDrawing : public GameFrames {
protected:
    // The scene file has to be on disk before start() asks for it by name. The frustum is taken
    // anew from the matrix after lookAt(), so that both describe the same view.
    void SetUp() override {
        GameFrames::SetUp();
        folder = std::make_unique<LevelFolder>();
        folder->writeScene("empty", emptyLevel);
        ASSERT_TRUE(start("empty"));
        view = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
        ASSERT_NE(view, nullptr);
        view->lookAt(Vector4(0, 0, 5, 0), Vector4(0, 0, 0, 0), Vector4(0, 1, 0, 0));
        view->frustum.setFromMatrix(view->viewProjection);
    }
    // The folder goes last, so the level's files outlive the base class's teardown.
    void TearDown() override {
        GameFrames::TearDown();
        folder.reset();
    }
    ParticleEffectComponent* make(int kind) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.createEntity();
        Matrix placement;
        matrixIdentity(&placement);
        entities.addComponent(new TransformComponent(entity, placement), entity);
        auto* effect = new ParticleEffectComponent(entity, kind, nullptr, Vector3(0, 0, 0), Vector3(0, 0, 0));
        entities.addComponent(effect, entity);
        // Clears whatever the constructor put into the pool. With scale and alpha at zero, a
        // particle the test leaves alone adds nothing to the picture.
        for (Particle& p : effect->particles) {
            p = Particle();
            p.scale = Vector3(0, 0, 0);
            p.alpha = 0;
        }
        return effect;
    }
    // The late particle pass alone on a cleared finalRT.
    std::vector<uint32_t> drawLate() {
        // The targets are cleared first, so a second call in one test sees nothing of the first.
        // Reading waits until endScene() has closed the drawing.
        RendererSystem& r = RendererSystem::getInstance();
        gfx::Device* device = application.device;
        device->beginScene();
        r.clearRenderTargets();
        r.setFrameConstants();
        r.renderParticles();
        device->endScene();
        return readTarget(r.finalRT);
    }
    // Row by row from the top left: at(5, 5) is 5 * W + 5. Nothing checks the range.
    static size_t at(int x, int y) { return size_t(y) * W + size_t(x); }

    std::unique_ptr<LevelFolder> folder;
    Camera* view = nullptr;
};

TEST_F(ParticleDrawing, AnAdditiveEffectLightsThePixelsWhereItsParticlesAre) {
    ParticleEffectComponent* dust = make(21);
    ASSERT_NE(dust->instanceBuffer, nullptr);
    ASSERT_NE(dust->texture, nullptr) << "the generated texture loads";
    // One particle at the centre, one to the right; the others are hidden.
    dust->particles[0].position = Vector3(0, 0, 0);
    dust->particles[1].position = Vector3(1.2f, 0, 0);
    for (int i : {0, 1}) {
        dust->particles[i].scale = Vector3(0.6f, 0.6f, 0.6f);
        dust->particles[i].alpha = 1;
        dust->particles[i].blue = 0.6f;
    }
    dust->sortAndBuildInstances();
    const std::vector<uint32_t> pixels = drawLate();
    const uint32_t centre = pixels[at(W / 2, H / 2)];
    // The shift picks the colour: 16 is red, 8 is green and 0 is blue.
    EXPECT_GT(channel(centre, 16), 200) << std::hex << centre;
    EXPECT_GT(channel(centre, 8), 200);
    EXPECT_LT(channel(centre, 0), channel(centre, 16)) << "the dust's yellow";
    // 1.2 units right at 5 units away: about W/2 + 1.2 / (5 tan(fov/2) aspect) * W/2.
    Vector4 projected;
    const Vector3 right(1.2f, 0, 0);
    vec3Transform(&projected, &right, &view->viewProjection);
    // Dividing by w gives -1..1 across the screen, which becomes 0..1 and then a column: 0 lands
    // on W / 2, 0.5 on three quarters of W.
    const int x = int((projected.x / projected.w * 0.5f + 0.5f) * W);
    EXPECT_GT(channel(pixels[at(x, H / 2)], 16), 150) << "the second particle, at x " << x;
    const int between = (W / 2 + x) / 2;
    EXPECT_LT(channel(pixels[at(between, H / 2)], 16), channel(pixels[at(x, H / 2)], 16)) << "dimmer between them";
    EXPECT_EQ(rgb(pixels[at(5, 5)]), 0u) << "nothing in the corner";
    EXPECT_EQ(rgb(pixels[at(W / 2, H - 5)]), 0u) << "nothing below them";
}

TEST_F(ParticleDrawing, ASortedEffectBlendsItsParticlesFarToNear) {
    ParticleEffectComponent* cloud = make(12);
    ASSERT_FALSE(cloud->additive);
    cloud->sortByDepth = true;
    // In pool order the near green one comes first; sorted, the far red one is drawn first and
    // the half-transparent green one over it.
    Particle& nearGreen = cloud->particles[0];
    nearGreen.position = Vector3(0, 0, 1);
    nearGreen.red = 0, nearGreen.green = 1, nearGreen.blue = 0, nearGreen.alpha = 0.5f;
    // Without an update() the sort key has to be set by hand. It matches the camera at z = 5: 5 -
    // 1 = 4 here and 5 + 1 = 6 for the red one.
    nearGreen.distance = 4;
    Particle& farRed = cloud->particles[1];
    farRed.position = Vector3(0, 0, -1);
    farRed.red = 1, farRed.green = 0, farRed.blue = 0, farRed.alpha = 1;
    farRed.distance = 6;
    for (Particle* p : {&nearGreen, &farRed}) p->scale = Vector3(1, 1, 1);
    cloud->sortAndBuildInstances();
    EXPECT_EQ(cloud->instances[0].red, 1.0f) << "the far one first";
    const uint32_t centre = drawLate()[at(W / 2, H / 2)];
    // Green at alpha 0.5 over full red leaves 0.5 of each, about 128 of 255.
    EXPECT_NEAR(channel(centre, 16), 128, 20) << std::hex << centre;
    EXPECT_NEAR(channel(centre, 8), 128, 20);

    // Unsorted (near first), the opaque red covers the green.
    cloud->sortByDepth = false;
    // The sort reordered the pool itself, so red now lies in slot 0 and the swap brings green back
    // to the front. The references nearGreen and farRed name slots, not particles, and no longer
    // fit their names.
    std::swap(cloud->particles[0], cloud->particles[1]);
    cloud->sortAndBuildInstances();
    EXPECT_EQ(cloud->instances[0].green, 1.0f);
    const uint32_t unsorted = drawLate()[at(W / 2, H / 2)];
    EXPECT_GT(channel(unsorted, 16), 200) << std::hex << unsorted;
    EXPECT_LT(channel(unsorted, 8), 30);
}

}  // namespace
