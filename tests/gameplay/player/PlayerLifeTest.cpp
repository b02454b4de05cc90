// The player's visibility and life in the level's light, step by step: a point light
// illuminates and drains, a volume shelters (regenerating only out of the moon), the moon alone
// shows the player, the dark regenerates; the model darkens and lightens with it; a guard's blow
// ends in a respawn at the respawn point with full life.
#include <gtest/gtest.h>

#include <cmath>

#include "core/script/LuaManager.h"
#include "core/sound/SoundInstance.h"
#include "gameplay/AwarenessCompass.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/PlayerLevel.h"
#include "gameplay/player/ShadowComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"

using player_level::PlayerLevel;

namespace {

class PlayerLife : public PlayerLevel {
protected:
    void SetUp() override {
        PlayerLevel::SetUp();
        ASSERT_TRUE(load());
        // The player comes to rest on the grass.
        run(60);
    }
    btVector3 feet() { return position() - btVector3(0, 0.6f, 0); }
    void moon() { EntityFactory::getInstance().createDirectionalLight(Vector3(0, -1, 0), Vector4(1, 1, 1, 1), 1.0f); }
    void torchAtFeet() {
        const btVector3 at = feet();
        EntityFactory::getInstance().createPointLight(Vector4(at.x() + 1, at.y(), at.z(), 1), Vector4(1, 0.6f, 0.3f, 1),
                                                      1.0f, 3.0f, true);
    }
    void volumeAtFeet() {
        const btVector3 at = feet();
        Entity* volume = ShadowSystem::getInstance().createShadow(Vector3(at.x(), at.y(), at.z()), Vector3(0, 1, 0));
        EntityManager::getInstance().getComponent<ShadowComponent>(volume)->radius = 2.0f;
    }
};

TEST_F(PlayerLife, VisibilityAndLifeFollowTheLightAtThePlayersFeet) {
    const struct {
        const char* place;
        bool moon, torch, volume;
        int visibility;
        float lifeChangePerStep;
    } cases[] = {
        {"in the dark", false, false, false, ShadowActionsComponent::OnShadow, 0.4f},
        {"under the moon", true, false, false, ShadowActionsComponent::Visible, 0.0f},
        {"in a volume under the moon", true, false, true, ShadowActionsComponent::OnShadow, 0.0f},
        {"in a volume in the dark", false, false, true, ShadowActionsComponent::OnShadow, 0.4f},
        {"by a torch", false, true, false, ShadowActionsComponent::Illuminated, -0.4f},
        {"by a torch, in a volume, under the moon", true, true, true, ShadowActionsComponent::Illuminated, -0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // Each case in a fresh light: the lights and volumes of the case before go.
        LightManager::getInstance().clear();
        ShadowSystem::getInstance().clear();
        if (c.moon) moon();
        if (c.torch) torchAtFeet();
        if (c.volume) volumeAtFeet();
        life()->life = 50.0f;
        run(10);
        EXPECT_EQ(shadow()->visibility, c.visibility);
        EXPECT_NEAR(life()->life, 50.0f + 10 * c.lifeChangePerStep, 1e-3f);
        EXPECT_EQ(shadow()->isInShadow(), c.visibility <= ShadowActionsComponent::OnShadow);
    }
}

TEST_F(PlayerLife, TheModelDarkensToItsFloorInShadowAndLightensUnderTheMoon) {
    ModelComponent* model = component<ModelComponent>();
    model->tint = Vector4(1, 1, 1, 1);
    run(48);
    EXPECT_GT(model->tint.x, 0.2f - 1e-4f);
    EXPECT_LT(model->tint.x, 0.22f);
    run(1);
    EXPECT_EQ(model->tint, Vector4(0.2f, 0.2f, 0.2f, 1.0f)) << "the floor after 49 steps";
    run(20);
    EXPECT_EQ(model->tint, Vector4(0.2f, 0.2f, 0.2f, 1.0f));
    moon();
    run(10);
    EXPECT_NEAR(model->tint.x, 0.2f + 10.0f / 60.0f, 1e-4f);
    run(60);
    EXPECT_EQ(model->tint, Vector4(1, 1, 1, 1));

    // While teleporting neither the visibility nor the tint moves.
    shadow()->visibility = ShadowActionsComponent::Teleporting;
    shadow()->updateVisibility(1.0f / 60.0f);
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::Teleporting);
    EXPECT_EQ(model->tint, Vector4(1, 1, 1, 1));
}

TEST_F(PlayerLife, LightNeverTakesTheLastOfTheLife) {
    torchAtFeet();
    life()->life = 0.5f;
    run(30);
    EXPECT_NEAR(life()->life, 0.1f, 1e-5f);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
}

TEST_F(PlayerLife, AGuardsBlowEndsInARespawnAtTheRespawnPoint) {
    ASSERT_TRUE(LuaManager::getInstance()->runString("lh:updatePlayerRespawn('r002')"));
    life()->life = 30.0f;
    automaton()->currentEmitter->targetVolume = 0.6f;
    // The guards' attack: the dying animation, then the state.
    animation()->setKillName("death2");
    animation()->executeAction("dying", 0.0f, 0.0f, 1.0f, true);
    automaton()->stopMovement();
    AwarenessCompass::getInstance().ringAlpha = 255.0f;
    automaton()->changeState("dying");
    run(1);
    EXPECT_FLOAT_EQ(automaton()->walkEmitter->targetVolume, 0.0f);
    EXPECT_FLOAT_EQ(automaton()->runEmitter->targetVolume, 0.0f);
    EXPECT_EQ(automaton()->getState(), "dying");
    ASSERT_TRUE(runUntilState("idleBasic", 900)) << "the respawn follows the end of the fall";
    EXPECT_EQ(AwarenessCompass::getInstance().ringAlpha, 0.0f) << "the compass went with the fall";
    EXPECT_FLOAT_EQ(life()->life, 100.0f);
    EXPECT_NEAR(position().x(), 2.0f, 1e-3f);
    EXPECT_NEAR(position().z(), 5.0f, 1e-3f);
    EXPECT_TRUE(inPhysicsWorld());
    run(60);
    EXPECT_NEAR(position().x(), 2.0f, 1e-2f) << "and stays there, on the ground";
}

}  // namespace
