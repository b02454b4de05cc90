// The glass of the levels' lanterns as the game draws it after "Start", seen by a player standing
// round each lantern and looking up at its panes: while a lantern's light is on its glass is warm
// and bright; once the goddess has put the cemetery's lanterns out (the story's second sequence,
// started as its trigger starts it) their glass is dark, faintly cool glass, which is neither
// the lit glass, nor the post's iron, nor see-through, from each of the four sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/script/LuaManager.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BehaviourTree.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "support/GameFrames.h"
#include "support/ScreenPoints.h"

namespace {

// A player's eyes over the ground it stands on.
constexpr float eyeHeight = 1.65f;
// How far from a lantern's post the player stands to look at it.
constexpr float viewingDistance = 2.8f;
// The lower panes of a lantern's glass: the middle of their height over the foot, how far the
// glass's faces stand out from the post, and how far each pane's middle lies to either side of
// the face's middle.
constexpr float paneHeight = 2.565f;
constexpr float faceOut = 0.15f;
constexpr float paneAside = 0.08f;
// Main-loop passes (a tenth of a second each) the eye stays at a new place before a frame is
// read: three seconds, longer than a flame's particle lives, so that the effects round the
// lantern, which stand still while out of view, have caught up with the time.
constexpr int passesToSettle = 30;

struct Lantern {
    const char* model;
    const char* light;
};

// A side a lantern is seen from: the way from its post to the eye over the ground. The cemetery's
// walk runs along z at x = 0, between its two lanterns: the one at x < 0 is seen from the walk
// from +x, the one at x > 0 from -x.
struct Side {
    const char* name;
    float x, z;
};
const Side everySide[] = {{"from +x", 1, 0}, {"from -x", -1, 0}, {"from +z", 0, 1}, {"from -z", 0, -1}};

struct Colour {
    float r = 0, g = 0, b = 0;
};
std::string describe(const Colour& c) {
    return "(" + std::to_string(int(c.r)) + ", " + std::to_string(int(c.g)) + ", " + std::to_string(int(c.b)) + ")";
}
// The summed difference of the three channels.
float difference(const Colour& a, const Colour& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

class LanternGlass : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        // The story's sequences start only when a test asks.
        DebugFlags::getInstance().triggersOn = false;
    }

    EntityManager& entities() { return EntityManager::getInstance(); }
    Entity* named(const std::string& name) { return entities().findEntityByName(name); }
    Vector3 footOf(const Lantern& lantern) {
        Entity* entity = named(lantern.model);
        auto* transform = entity ? entities().getComponent<TransformComponent>(entity) : nullptr;
        if (!transform) {
            ADD_FAILURE() << lantern.model << " is not in the level";
            return Vector3(0, 0, 0);
        }
        const btVector3* p = transform->getPosition();
        return Vector3(p->x(), p->y(), p->z());
    }
    float intensityOf(const Lantern& lantern) {
        Entity* entity = named(lantern.light);
        auto* light = entity ? entities().getComponent<LightComponent>(entity) : nullptr;
        return light ? light->intensity : -1.0f;
    }

    // The rail camera (no rail runs) becomes the active one, at a player's eyes on that side of
    // the lantern looking at its lower panes, and the game runs on with it there. Returns the
    // pixels showing the middles of the two lower panes of the face turned to the eye.
    std::vector<long> lookAtThePanes(const Lantern& lantern, const Side& side) {
        const Vector3 foot = footOf(lantern);
        CameraSystem& cameras = CameraSystem::getInstance();
        Entity* rail = cameras.getRailCamera();
        cameras.setActiveCamera(rail);
        Camera* camera = CameraSystem::getCamera(rail);
        const Vector3 out(side.x, 0, side.z), aside(side.z, 0, -side.x);
        const Vector3 eye = foot + out * viewingDistance + Vector3(0, eyeHeight, 0);
        camera->lookAt(Vector4(eye, 0), Vector4(foot + Vector3(0, paneHeight, 0), 0), Vector4(0, 1, 0, 0));
        camera->update(1.0f / 60.0f);
        for (int i = 0; i < passesToSettle; ++i) pass();
        EXPECT_EQ(cameras.getActiveCamera(), rail) << "the eye stays where it was put";

        const Vector3 face = foot + Vector3(0, paneHeight, 0) + out * faceOut;
        std::vector<long> pixels;
        for (float s : {-1.0f, 1.0f}) {
            const long pixel = pixelShowing(face + aside * (paneAside * s), W, H);
            EXPECT_GE(pixel, 0) << "the pane is on the screen";
            if (pixel >= 0) pixels.push_back(pixel);
        }
        return pixels;
    }
    // The mean colour of the squares of 5 x 5 pixels round the pixels.
    static Colour meanAround(const std::vector<uint32_t>& frame, const std::vector<long>& pixels) {
        Colour sum;
        int n = 0;
        for (long centre : pixels) {
            const int cx = int(centre % W), cy = int(centre / W);
            for (int y = cy - 2; y <= cy + 2; ++y)
                for (int x = cx - 2; x <= cx + 2; ++x) {
                    if (x < 0 || x >= W || y < 0 || y >= H) continue;
                    const uint32_t c = frame[size_t(y) * W + size_t(x)];
                    sum.r += float(channel(c, 16));
                    sum.g += float(channel(c, 8));
                    sum.b += float(channel(c, 0));
                    ++n;
                }
        }
        if (n) sum = {sum.r / float(n), sum.g / float(n), sum.b / float(n)};
        return sum;
    }

    // Lit glass: bright, and warm (far more red than blue).
    void expectLitGlass(const Lantern& lantern) {
        for (const Side& side : everySide) {
            SCOPED_TRACE(side.name);
            const std::vector<long> panes = lookAtThePanes(lantern, side);
            ASSERT_GT(intensityOf(lantern), 0.25f) << "the lantern's light is on";
            const Colour glass = meanAround(frame(), panes);
            EXPECT_GT(glass.r, 110.0f) << "bright: " << describe(glass);
            EXPECT_GT(glass.r - glass.b, 40.0f) << "warm: " << describe(glass);
        }
    }

    // Put-out glass: dark and not warm, and showing its own texture: not the post's iron (the
    // frame with every material after the post's drawing the post's iron) and not what lies
    // behind the lantern (the frame without it).
    void expectPutOutGlass(const Lantern& lantern) {
        ASSERT_EQ(intensityOf(lantern), 0.0f) << "the lantern's light is out";
        ModelComponent* model = entities().getComponent<ModelComponent>(named(lantern.model));
        ASSERT_NE(model, nullptr);
        ASSERT_FALSE(model->getMaterials().empty());
        for (const Side& side : everySide) {
            SCOPED_TRACE(side.name);
            const std::vector<long> panes = lookAtThePanes(lantern, side);
            const Colour glass = meanAround(frame(), panes);
            EXPECT_LT(std::max({glass.r, glass.g, glass.b}), 70.0f) << "dark: " << describe(glass);
            EXPECT_GE(glass.b, glass.r) << "not warm: " << describe(glass);

            Colour iron;
            {
                std::vector<std::pair<Material*, Material>> kept;
                const Material* post = model->getMaterials()[0];
                for (size_t i = 1; i < model->getMaterials().size(); ++i) {
                    Material* material = model->getMaterials()[i];
                    kept.emplace_back(material, *material);
                    material->diffuse = material->currentDiffuse = post->diffuse;
                    material->emissive = nullptr;
                }
                iron = meanAround(frame(), panes);
                for (auto& [material, was] : kept) *material = was;
            }
            EXPECT_GT(difference(glass, iron), 12.0f)
                << "not the post's iron: " << describe(glass) << " against " << describe(iron);

            model->enabled = false;
            const Colour behind = meanAround(frame(), panes);
            model->enabled = true;
            EXPECT_GT(difference(glass, behind), 12.0f)
                << "not see-through: " << describe(glass) << " against " << describe(behind);
        }
    }

    // The tree of the newest cinematic sequence, or null when none runs.
    BehaviourTree* newestSequence() {
        Entity* newest = nullptr;
        for (auto [entity, behaviour] : entities().getComponents<BTComponent>())
            if (entity->tag == "CINE_SEQ" && behaviour->tree && (!newest || entity->id > newest->id)) newest = entity;
        return newest ? entities().getComponent<BTComponent>(newest)->tree : nullptr;
    }
    // The step the newest sequence is at, or "" when none runs.
    std::string sequenceStep() {
        BehaviourTree* tree = newestSequence();
        return tree && tree->current ? tree->current->name : "";
    }
};

const Lantern cemeteryLanterns[] = {{"farol_01", "point light025"}, {"assets002_", "point light026"}};

TEST_F(LanternGlass, TheCemeterysLanternsGlassIsLitUntilTheGoddessPutsThemOutThenDark) {
    ASSERT_TRUE(start("cementerio"));
    for (const Lantern& lantern : cemeteryLanterns) {
        SCOPED_TRACE(std::string(lantern.model) + " before the goddess comes");
        expectLitGlass(lantern);
    }

    // The goddess's sequence, as the walk's trigger starts it, runs on the driven clock through
    // her putting the lanterns out and the rails that follow, up to the teleport's lesson.
    ASSERT_TRUE(LuaManager::getInstance()->runString("startSequence(2)"));
    BehaviourTree* sequence = newestSequence();
    ASSERT_TRUE(sequence && sequence->root && sequence->root->name == "cineSeq02");
    for (int i = 0; i < 1200 && sequenceStep() != "tutorialTeleport"; ++i) pass();
    ASSERT_EQ(sequenceStep(), "tutorialTeleport");
    ASSERT_EQ(CameraSystem::getInstance().getCurrentRailId(), -1);

    for (const Lantern& lantern : cemeteryLanterns) {
        SCOPED_TRACE(std::string(lantern.model) + " put out");
        expectPutOutGlass(lantern);
    }
}

TEST_F(LanternGlass, TheVillagesLanternsGlassIsLit) {
    // The guards, and the lantern one of them carries, stand still.
    DebugFlags::getInstance().aiPaused = true;
    ASSERT_TRUE(start("aldea"));
    const Lantern villageLanterns[] = {
        {"farol_01", "luz_farol_01"}, {"farol_02", "luz_farol_02"}, {"farol_03", "luz_farol_03"}};
    for (const Lantern& lantern : villageLanterns) {
        SCOPED_TRACE(lantern.model);
        expectLitGlass(lantern);
    }
}

}  // namespace
