// The moon's shadows of the levels as the game draws and counts them after "Start". Along a row
// of points across the edge of a shadow on the ground, a point where the game counts the feet of
// a player standing there out of the moon's light shows no moonlight on the screen (the frame
// against the same frame with the ground's baked light taken away: nothing changes there), and
// a point it counts in the moonlight shows it clearly, so the shadowed ground is drawn darker
// than the moonlit ground beside it. A player put on either side is on shadow or visible as the
// ground there shows. The forward draw mode shows the same shadows on ground that keeps its colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightManager.h"
#include "support/GameFrames.h"
#include "support/MoonlitGround.h"
#include "support/ScreenPoints.h"

namespace {

// A row of points on the ground from one end to the other, crossing the edge of a shadow.
struct Row {
    Vector3 from, to;
};

class MoonShadows : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        // The level as it is played: its story's triggers stay off and its guards stand still.
        DebugFlags::getInstance().triggersOn = false;
        DebugFlags::getInstance().aiPaused = true;
    }

    AUTPlayer* automaton() {
        Entity* player = World::getInstance()->player;
        auto* component = player ? EntityManager::getInstance().getComponent<AutomatComponent>(player) : nullptr;
        return component ? static_cast<AUTPlayer*>(component->automat) : nullptr;
    }
    static bool countedInTheMoonlight(const Vector3& ground) {
        return LightManager::getInstance().isLitByDirectionalLight(feetStandingAt(ground.x, ground.y, ground.z));
    }
    // The frame as drawn, and again without the light baked into the ground.
    void frames(std::vector<uint32_t>& baked, std::vector<uint32_t>& withoutBakedLight) {
        baked = frame();
        BakedLightTakenAway taken;
        withoutBakedLight = frame();
    }

    struct Spot {
        Vector3 ground;
        bool moonlit;
        long pixel;
    };
    // The points of the row every quarter metre, seen from above one side of it, that lie well
    // inside the moonlight or a shadow (the count is the same half a metre either way) and out
    // of the lanterns' light; at least three of each.
    std::vector<Spot> spotsAcross(const Row& row) {
        const Vector3 middle = (row.from + row.to) * 0.5f;
        const Vector3 along = row.to - row.from;
        const float length = std::sqrt(along.x * along.x + along.z * along.z);
        const Vector3 side = Vector3(-along.z, 0, along.x) * (1.0f / length);
        CameraSystem& cameras = CameraSystem::getInstance();
        cameras.setActiveCamera(cameras.getRailCamera());
        Camera* camera = CameraSystem::getCamera(cameras.getRailCamera());
        camera->lookAt(Vector4(middle + side * 4.0f + Vector3(0, 0.6f * length, 0), 0), Vector4(middle, 0),
                       Vector4(0, 1, 0, 0));
        camera->update(1.0f / 60.0f);

        const int steps = int(length / 0.25f);
        std::vector<bool> moonlit;
        for (int i = 0; i <= steps; ++i) moonlit.push_back(countedInTheMoonlight(row.from + along * (float(i) / float(steps))));
        std::vector<Spot> spots;
        int lit = 0, dark = 0;
        for (int i = 2; i + 2 <= steps; ++i) {
            bool clear = true;
            for (int j = i - 2; j <= i + 2; ++j) clear = clear && moonlit[size_t(j)] == moonlit[size_t(i)];
            const Vector3 ground = row.from + along * (float(i) / float(steps));
            if (!clear || LightManager::getInstance().isLitByPointLight(feetStandingAt(ground.x, ground.y, ground.z), 0.0f))
                continue;
            const long pixel = pixelShowing(ground, W, H);
            EXPECT_GE(pixel, 0) << "the row is on the screen";
            if (pixel < 0) continue;
            spots.push_back({ground, moonlit[size_t(i)], pixel});
            (moonlit[size_t(i)] ? lit : dark) += 1;
        }
        EXPECT_GE(lit, 3) << "the row reaches into the moonlight";
        EXPECT_GE(dark, 3) << "and into a shadow";
        return spots;
    }

    // Each point of the row shows the moonlight where the game counts it and none where not; the
    // shadowed points are darker on the screen than the moonlit ones.
    void theShadowIsDrawnWhereItCounts(const Row& row) {
        const std::vector<Spot> spots = spotsAcross(row);
        std::vector<uint32_t> baked, withoutBakedLight;
        frames(baked, withoutBakedLight);
        long litSum = 0, darkSum = 0;
        int lit = 0, dark = 0;
        for (const Spot& spot : spots) {
            SCOPED_TRACE("at " + std::to_string(spot.ground.x) + ", " + std::to_string(spot.ground.z) +
                         (spot.moonlit ? ", counted moonlit" : ", counted in shadow"));
            const long shown = brightnessAround(baked, W, H, spot.pixel, 1);
            const long moonlight = shown - brightnessAround(withoutBakedLight, W, H, spot.pixel, 1);
            if (spot.moonlit) {
                EXPECT_GT(moonlight, 9 * 12) << "the moonlight shows";
                litSum += shown, ++lit;
            } else {
                EXPECT_EQ(moonlight, 0) << "no moonlight in the shadow";
                darkSum += shown, ++dark;
            }
        }
        if (lit && dark) {
            EXPECT_LT(darkSum / dark, litSum / lit) << "the shadow is the darker ground";
        }
    }

    // A player standing on each side of the row: visible in the moonlight, on shadow in the dark.
    void aPlayerThereIsCountedSo(const Row& row) {
        AUTPlayer* player = automaton();
        ASSERT_NE(player, nullptr);
        bool sawLit = false, sawDark = false;
        for (const Spot& spot : spotsAcross(row)) {
            if (spot.moonlit ? sawLit : sawDark) continue;
            SCOPED_TRACE("at " + std::to_string(spot.ground.x) + ", " + std::to_string(spot.ground.z));
            player->transform->setPosition(btVector3(spot.ground.x, standingHeight + 0.1f, spot.ground.z));
            for (int i = 0; i < 3; ++i) pass();
            const btVector3 stands = *player->transform->getPosition();
            ASSERT_LT(btVector3(stands.x() - spot.ground.x, 0, stands.z() - spot.ground.z).length(), 0.2f)
                << "the player stands there";
            EXPECT_EQ(player->shadowActions->visibility,
                      spot.moonlit ? ShadowActionsComponent::Visible : ShadowActionsComponent::OnShadow);
            (spot.moonlit ? sawLit : sawDark) = true;
        }
        EXPECT_TRUE(sawLit && sawDark);
    }
};

TEST_F(MoonShadows, TheMausoleumsShadowLiesOverThePlaceOfTheBirth) {
    // Before its birth the player is not in the level; the moon's count is asked all the same.
    ASSERT_TRUE(start("cementerio"));
    theShadowIsDrawnWhereItCounts({Vector3(0, 0, 18), Vector3(0, 0, 9)});
}

TEST_F(MoonShadows, TheVillagesHousesShadowTheEastSideOfTheMainStreet) {
    ASSERT_TRUE(start("aldea"));
    const Row acrossTheStreet{Vector3(1, 0, -24), Vector3(8, 0, -24)};
    theShadowIsDrawnWhereItCounts(acrossTheStreet);
    aPlayerThereIsCountedSo(acrossTheStreet);
    // The courtyard's wall over the ground before its gate.
    theShadowIsDrawnWhereItCounts({Vector3(-1.5f, 0, -30), Vector3(-1.5f, 0, -37)});
}

TEST_F(MoonShadows, TheCourtyardsWallsShadowTheWayInAndTheWesternArcade) {
    ASSERT_TRUE(start("patio"));
    const Row outOfTheArcade{Vector3(-14, 0, -5), Vector3(-8.75f, 0, -5)};
    theShadowIsDrawnWhereItCounts(outOfTheArcade);
    aPlayerThereIsCountedSo(outOfTheArcade);
    theShadowIsDrawnWhereItCounts({Vector3(3, 0, 18), Vector3(3, 0, 11)});
}

TEST_F(MoonShadows, TheForwardDrawModeShowsTheShadowsOnGroundThatKeepsItsColour) {
    ASSERT_TRUE(start("patio"));
    DebugFlags::getInstance().drawMode = 1;
    const Row outOfTheArcade{Vector3(-14, 0, -5), Vector3(-8.75f, 0, -5)};
    theShadowIsDrawnWhereItCounts(outOfTheArcade);
    // The shadowed ground keeps the colour of its stones under the ambient light.
    const std::vector<uint32_t> picture = frame();
    for (const Spot& spot : spotsAcross(outOfTheArcade)) {
        if (spot.moonlit) continue;
        EXPECT_GT(brightnessAround(picture, W, H, spot.pixel, 1), 9 * 60) << spot.ground.x;
    }
}

}  // namespace
