// The player as a level makes it: the automaton in "idleBasic" with its 33 states, the two
// gameplay components, the hand's shadows, the companions, the footstep emitters and the
// shadows that follow the player; the named points of the "respawn" elements after the player's
// object, read as names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sound/SoundSystem.h"
#include "gameplay/player/PlayerLevel.h"
#include "gameplay/player/PlayerLocomotion.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/fx/LightComponent.h"

using player_level::PlayerLevel;

namespace {

// The order counts: the test below compares this list index by index with AUTPlayer::stateNames,
// so a state added or moved there must be added or moved here at the same place.
const std::vector<std::string> statesInOrder = {
    "reborn",       "idleCG",         "doorCG",           "crouchRecharge",     "recharging",   "riseRecharge",
    "idleBasic",    "idleInactive",   "walk",             "run",                "accelerate",   "brake",
    "silentMurder", "decoy",          "leavingShadowWall", "crouchSVision",     "specialVision", "riseSVision",
    "summonCrow",   "idleShadow",     "movingShadow",     "creatingShadow",     "stopCreateShadow",
    "accelerateTeleport", "teleporting", "brakeTeleport", "falling",            "landing",      "grounding",
    "dying",        "idleKill",       "walkKill",         "blendedWall"};

// The fixture adds nothing and leaves loading to the tests, because one takes the default scene
// and the other passes its own.
class PlayerSetUp : public PlayerLevel {};

// Pointers that later lines dereference are checked with ASSERT, which ends the test, while plain
// values use EXPECT so that one run reports as many differences as it can.
TEST_F(PlayerSetUp, ALoadedPlayerStandsInIdleBasicWithItsPartsAround) {
    ASSERT_TRUE(load());
    PlayerSetUp& level = *this;
    EntityManager& entities = EntityManager::getInstance();
    AUTPlayer* automaton = level.automaton();
    ASSERT_NE(automaton, nullptr);
    EXPECT_EQ(automaton->getState(), "idleBasic");
    EXPECT_EQ(automaton->stateCount(), 33u);
    // Together with the count of 33 above, finding each listed name in the automaton shows that
    // the list is complete. The streamed index or name tells which entry differs.
    for (size_t i = 0; i < statesInOrder.size(); ++i) {
        EXPECT_EQ(AUTPlayer::stateNames[i], statesInOrder[i]) << i;
        EXPECT_TRUE(automaton->hasState(statesInOrder[i])) << statesInOrder[i];
    }
    // The first countdown to the inactive idle is exactly 10 s; the look-at fades in over 5 s.
    EXPECT_FLOAT_EQ(automaton->idleCountdown, 10.0f);
    // The expected length is read from the animation itself, so a re-exported "idle_inactive"
    // needs no change here. The next line rules out the case where both sides are 0.
    EXPECT_FLOAT_EQ(automaton->inactiveAnimLength, level.animation()->getAnimationDuration("idle_inactive"));
    EXPECT_GT(automaton->inactiveAnimLength, 0.0f);
    // Just after loading the fade is still under way, so its direction and duration are checked
    // rather than the amount reached.
    EXPECT_TRUE(level.animation()->getLookAt().fadingIn);
    EXPECT_FLOAT_EQ(level.animation()->getLookAt().duration, 5.0f);
    EXPECT_FALSE(automaton->inputLocked);
    EXPECT_FALSE(automaton->cinematicHold);

    // These compare addresses: the automaton has to point at the very components the player entity
    // owns, so that a change of life or visibility is seen by both.
    EXPECT_EQ(automaton->playerController, level.life());
    EXPECT_EQ(automaton->shadowActions, level.shadow());
    EXPECT_FLOAT_EQ(level.life()->life, 100.0f);
    EXPECT_EQ(level.shadow()->visibility, ShadowActionsComponent::OnShadow);
    EXPECT_FALSE(level.shadow()->enabled) << "the reticle starts hidden";
    // Measured from the model's bounds: half extents 0.54, 0.9, 0.3.
    EXPECT_FLOAT_EQ(level.shadow()->playerRadius, 0.54f);
    // The radius above is the x half extent and not the smaller 0.3 of z. The height starts from
    // the half extent 0.9, not the full 1.8, and is raised by a tenth to 0.99.
    EXPECT_FLOAT_EQ(level.shadow()->playerHeight, 0.9f * 1.1f);
    ASSERT_NE(level.shadow()->aimLight, nullptr);
    EXPECT_EQ(level.shadow()->aimLight->type, LightComponent::Blob);
    EXPECT_FALSE(level.shadow()->aimLight->enabled);

    ASSERT_NE(automaton->handParticles, nullptr);
    EXPECT_EQ(automaton->handParticles->owner->name, "shadows_hand");
    EXPECT_EQ(automaton->handParticles->kind, 17);
    EXPECT_FALSE(automaton->handParticles->emitting);

    // Both companions go through the same checks, tag included: the stele carries "SNAKE" as well.
    // Each is expected to exist from the start with its model switched off, so showing one later
    // is a matter of enabling it.
    for (const char* name : {"shadow_snake", "shadow_stele"}) {
        Entity* companion = entities.findEntityByName(name);
        ASSERT_NE(companion, nullptr) << name;
        EXPECT_EQ(companion->tag, "SNAKE");
        auto* model = entities.getComponent<ModelComponent>(companion);
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->enabled) << name << " starts invisible";
        EXPECT_NE(model->getCharacter(), nullptr);
        EXPECT_TRUE(model->hasFlag("no_cull"));
        EXPECT_TRUE(model->hasFlag("forward"));
        // The size is asserted first because the next line indexes the first material.
        ASSERT_EQ(model->getMaterials().size(), 1u);
        EXPECT_EQ(model->getMaterials()[0]->technique, "tech_fwd_skin");
        EXPECT_EQ(entities.getComponent<AnimationComponent>(companion)->getModelName(), name);
    }
    // The automaton keeps direct pointers to the two entities found by name above.
    EXPECT_EQ(automaton->snake, entities.findEntityByName("shadow_snake"));
    EXPECT_EQ(automaton->stele, entities.findEntityByName("shadow_stele"));

    // The player's entity id is part of the emitter names: with id 7 they are "steps7" and
    // "steps27".
    const std::string id = std::to_string(level.player()->id);
    SoundSystem& sound = SoundSystem::getInstance();
    ASSERT_EQ(sound.findSoundInstance("steps" + id), automaton->walkEmitter);
    ASSERT_EQ(sound.findSoundInstance("steps2" + id), automaton->runEmitter);
    EXPECT_EQ(automaton->currentEmitter, automaton->walkEmitter);
    // Grass is the expected surface because the player starts at z 3, over the plate that covers z
    // 0 to 8.
    EXPECT_EQ(automaton->walkEmitter->file, "data/sfx/grass_walk.wav");
    EXPECT_EQ(automaton->runEmitter->file, "data/sfx/grass_run.wav");
    for (SoundInstance* emitter : {automaton->walkEmitter, automaton->runEmitter}) {
        EXPECT_EQ(emitter->surface, "grass");
        EXPECT_FLOAT_EQ(emitter->fadeSpeed, 3.0f);
        // Both emitters exist from the start but aim at silence, since the player is standing
        // still.
        EXPECT_FLOAT_EQ(emitter->targetVolume, 0.0f);
    }

    // The shadows that follow the player, and the locomotion pointed at it.
    int shadeHosts = 0;
    // Other entities, such as the hand's, carry particle effects too, so the host is picked by its
    // entity name. Having the player's transform as parent is what makes it follow.
    for (auto [entity, effect] : entities.getComponents<ParticleEffectComponent>()) {
        if (entity->name != "ShadeHost") continue;
        ++shadeHosts;
        EXPECT_EQ(effect->kind, 4);
        EXPECT_EQ(entities.getComponent<TransformComponent>(entity)->parent, level.transform());
    }
    EXPECT_EQ(shadeHosts, 1);
    // The locomotion is a singleton and not part of the level, so it must be pointed at the player
    // and controller of this load, not at those of an earlier one.
    EXPECT_EQ(PlayerLocomotion::getInstance().player, level.player());
    EXPECT_EQ(PlayerLocomotion::getInstance().controller, level.component<CharacterControllerComponent>());
    // Only the player has an automaton.
    EXPECT_EQ(entities.getComponents<AutomatComponent>().size(), 1u);
}

// Covers the rules for reading points: position relative to the player's object, repeated names,
// and ids made of digits.
TEST_F(PlayerSetUp, RespawnElementsAfterThePlayerAreItsNamedPointsByName) {
    // Four respawn elements, each with a different translation, so the numbers read back tell
    // which element a point came from.
    const std::string scene = R"(<scene subFile="test">
  <respawn id="early" transform="1 0 0 0 1 0 0 0 1 9 9 9"/>
  <obj><name>player</name><type>PLAYER</type><transform>-1 0 0 0 1 0 0 0 -1 0 1 3</transform>
    <model><character>shadow</character><aabb>-0.54 -0.9 -0.3 0.54 0.9 0.3</aabb>
      <mat><material_name>tech_skin</material_name><diffuse>personajes\sombra</diffuse></mat></model>
    <physics shape="CHARACTER"/></obj>
  <respawn id="rc001" transform="1 0 0 0 1 0 0 0 1 4 1 -2"/>
  <respawn id="007" transform="1 0 0 0 1 0 0 0 1 7 1 7"/>
  <respawn id="rc001" transform="1 0 0 0 1 0 0 0 1 8 8 8"/>
  <obj><name>grass</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>
    <model><mesh>plate</mesh><mat><material_name>tech_basic</material_name><diffuse>escenario\cesped</diffuse></mat></model>
    <physics/></obj>
</scene>)";
    ASSERT_TRUE(load(scene));
    PlayerControllerComponent* points = life();
    // Elements are handled in document order, so a respawn placed above the player's object is
    // dropped rather than kept for later.
    EXPECT_EQ(points->getNamedPoint("early"), nullptr) << "before the player there is nobody to give it to";
    const Matrix* rc001 = points->getNamedPoint("rc001");
    ASSERT_NE(rc001, nullptr);
    // The last three of the twelve transform numbers are the translation, found in _41 to _43. The
    // first "rc001" gives 4, 1, -2; had the repeated one replaced it, these would read 8, 8, 8.
    EXPECT_FLOAT_EQ(rc001->_41, 4.0f) << "the first of a name stays";
    EXPECT_FLOAT_EQ(rc001->_42, 1.0f);
    EXPECT_FLOAT_EQ(rc001->_43, -2.0f);
    ASSERT_NE(points->getNamedPoint("007"), nullptr);
    // Read as numbers, "007" and "7" would be the same point; as text they differ.
    EXPECT_EQ(points->getNamedPoint("7"), nullptr) << "an id is a name, not a number";
    // Of the four elements two remain, "rc001" and "007": the early one and the repeated one add
    // no entry.
    EXPECT_EQ(points->namedPoints.size(), 2u);
}

}  // namespace
