// The player's transition effects, case by case as the game plays them: from an old state whose
// cycles, look-at and aiming arm are set up as that state leaves them, one change of state, then
// a tenth of a second of animation shows which cycles fade in and which fade out, which actions
// play, which way the look-at and the arm fade, and what else the change did.
#include <gtest/gtest.h>

#include <cal3d/animation_cycle.h>
#include <cal3d/coreanimation.h>

#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/sound/SoundSystem.h"
#include "gameplay/player/PlayerLevel.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterInstance.h"

using player_level::PlayerLevel;

namespace {

// The direction in which an amount moves between the moment before the change and a tenth of a
// second after it. Still means that the amount is the same at both moments.
enum Fade { Still, In, Out };

// One row of the table: the old state's set-up, then what the change must do. The rows fill it by
// position, so a field added or moved here shifts the meaning of the values in each of them.
struct TransitionCase {
    const char* from;
    const char* to;
    // The cycles the old state plays, settled at full weight; the arm aiming; the look-at on.
    std::vector<const char*> playing;
    // These two set where the arm and the look-at start, fully on or fully off. A row that expects
    // In has to start from off and one that expects Out from on, otherwise the amount has no room
    // to move.
    bool aiming;
    bool looking;
    // A cycle in fadingOut must also be listed in playing, since the test looks up its earlier
    // weight. One in fadingIn may be new and then counts as starting from 0.
    std::vector<const char*> fadingIn, fadingOut, actions;
    Fade look, arm;
    // Anything else the change does, checked after it.
    std::function<void(PlayerLevel&)> check;
};

// GoogleTest finds this overload by argument type and uses it to describe a failing row, as in
// "idleBasic -> walk". Without it the struct would be printed as raw bytes.
void PrintTo(const TransitionCase& c, std::ostream* out) { *out << c.from << " -> " << c.to; }

// Takes its row through WithParamInterface, since PlayerLevel already supplies the fixture base.
// The level is loaded in the test body, so each row starts from a fresh one.
class PlayerTransitions : public PlayerLevel, public testing::WithParamInterface<TransitionCase> {
protected:
    // Weights are added up by animation name, because the mixer may hold two cycles of one
    // animation, say one fading out while another fades in. A cycle the mixer does not hold has no
    // entry.
    std::map<std::string, float> cycleWeights() {
        std::map<std::string, float> weights;
        for (CalAnimationCycle* cycle : animation()->getCharacter()->getMixer()->getAnimationCycle())
            weights[cycle->getCoreAnimation()->getName()] += cycle->getWeight();
        return weights;
    }
    // Steps the player's animation by itself and not the whole level as run() does, so what is
    // measured comes from the change of state and not from game steps after it.
    void animate(float seconds) { animation()->updateAnimation(seconds, true); }
};

// Sets up the old state, records weights and amounts, makes one change, animates briefly and
// compares. The order matters: the earlier values must be taken after everything has settled and
// before changeState.
TEST_P(PlayerTransitions, PlayTheirEffects) {
    const TransitionCase& c = GetParam();
    ASSERT_TRUE(load());
    AnimationComponent* anim = animation();
    AUTPlayer* automaton = this->automaton();
    // The old state as it stands: its cycles alone at full weight, the look-at and arm settled.
    anim->fadeOutAllActions(0);
    // Loading leaves the player in "idleBasic" with its own animation running. Clearing with a
    // fade time of 0 keeps that from mixing with the row's cycles.
    anim->clearAllCycles(0);
    // Full weight with no fade-in time, so a later drop can come from the change alone.
    for (const char* cycle : c.playing) anim->blendCycle(cycle, 1.0f, 0.0f);
    if (c.looking) anim->fadeInLookAt(0); else anim->fadeOutLookAt(0);
    if (c.aiming) anim->fadeInArmIk(0); else anim->fadeOutArmIk(0);
    // Lets the mixer and both fades take in the settings above before anything is measured.
    animate(0.5f);
    // setState puts the automaton in the old state as a starting point; the transition under test
    // is the changeState further down.
    automaton->setState(c.from);
    // The volume, the walk direction and the field of view are given values that differ from their
    // resting ones, so the row's check can tell a reset from something that was never touched.
    automaton->currentEmitter->targetVolume = 0.5f;
    if (auto* character = component<CharacterControllerComponent>()) character->walkDirection.setValue(0.02f, 0, 0);
    CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera())->setTargetFov(1.2f);

    // Kept const, which is why the comparisons below use count() and at() on it and not the
    // inserting operator[].
    const std::map<std::string, float> before = cycleWeights();
    const float lookBefore = anim->getLookAt().amount, armBefore = anim->getArm().getAmount();
    automaton->changeState(c.to);
    EXPECT_EQ(automaton->getState(), c.to);
    // Long enough for a fade to show and short enough that the test depends on its direction, not
    // on its exact length.
    animate(0.1f);
    // Not const on purpose: operator[] gives 0 for a cycle that has already left the mixer, so one
    // that faded out completely still passes as lower than before.
    std::map<std::string, float> after = cycleWeights();

    // From "accelerate" to "run" nothing was playing, so "run" only has to be above 0; a cycle
    // that was already playing has to exceed its earlier weight.
    for (const char* name : c.fadingIn) EXPECT_GT(after[name], before.count(name) ? before.at(name) : 0.0f) << name << " fades in";
    for (const char* name : c.fadingOut) {
        // Stops on a row that names a cycle its old state does not play, before at() would throw
        // for the missing name.
        ASSERT_TRUE(before.count(name)) << name;
        EXPECT_LT(after[name], before.at(name)) << name << " fades out";
    }
    // Nothing else of the old cycles changes.
    for (auto [name, weight] : before) {
        // Cycles the row names have been judged above. For the others still in the mixer the
        // weight must hold, so in idleBasic to decoy, which names no cycle, "idle" has to keep its
        // weight under the action.
        bool named = false;
        for (const char* n : c.fadingIn) named |= name == n;
        for (const char* n : c.fadingOut) named |= name == n;
        if (!named && after.count(name)) {
            EXPECT_NEAR(after[name], weight, 1e-4f) << name << " stays";
        }
    }
    for (const char* name : c.actions) EXPECT_TRUE(anim->isActionOn(name)) << name << " plays";
    // Read after the animation step, to be set against lookBefore and armBefore.
    const float look = anim->getLookAt().amount, arm = anim->getArm().getAmount();
    switch (c.look) {
    case In: EXPECT_GT(look, lookBefore) << "the look-at fades in"; break;
    case Out: EXPECT_LT(look, lookBefore) << "the look-at fades out"; break;
    case Still: EXPECT_FLOAT_EQ(look, lookBefore) << "the look-at stays"; break;
    }
    switch (c.arm) {
    case In: EXPECT_GT(arm, armBefore) << "the arm fades in"; break;
    case Out: EXPECT_LT(arm, armBefore) << "the arm fades out"; break;
    case Still: EXPECT_FLOAT_EQ(arm, armBefore) << "the arm stays"; break;
    }
    // Most rows leave the function empty, and calling an empty std::function throws, hence the
    // test. The check receives the loaded level after the change and the tenth of a second.
    if (c.check) c.check(*this);
}

// Reads the volume the emitter is heading for, which a change of state can set at once, and not
// the audible volume that follows it.
float footstepTarget(PlayerLevel& level) { return level.automaton()->currentEmitter->targetVolume; }
// The walk direction is what moves the character, so zero means standing. The player must have its
// controller component here, as the pointer is used directly.
bool stopped(PlayerLevel& level) { return level.component<CharacterControllerComponent>()->walkDirection.isZero(); }
// Looks the entity up by name on each call, for models other than the player's own such as the
// companions.
ModelComponent* modelOf(const char* name) {
    return EntityManager::getInstance().getComponent<ModelComponent>(EntityManager::getInstance().findEntityByName(name));
}
// The field of view the gameplay camera is moving towards; the test has set it to 1.2 before the
// change.
float zoomTarget() {
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera());
    return camera->targetFov;
}

// Shared by rows where the change must halt the player: the walk direction of 0.02 and the step
// volume of 0.5 set by the test must both have become 0.
const auto stopsAndKeepsSteps = [](PlayerLevel& level) {
    EXPECT_TRUE(stopped(level));
    EXPECT_FLOAT_EQ(footstepTarget(level), 0.0f) << "stopping mutes the steps";
};
// Shared by the rows that leave "walk" or "walkKill". The steps go quiet and the field of view
// heads from 1.2 back to the controller's base value, while the walk direction of 0.02 has to
// survive the change.
const auto mutesAndUnzooms = [](PlayerLevel& level) {
    EXPECT_FLOAT_EQ(footstepTarget(level), 0.0f);
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera());
    // baseFov belongs to the third person controller, so the gameplay camera must be driven by one
    // for this check to work.
    auto* controller = dynamic_cast<CameraController3rd*>(camera->controller);
    EXPECT_FLOAT_EQ(zoomTarget(), controller->baseFov) << "zoom 0";
    EXPECT_FALSE(stopped(level)) << "walking on is the next state's business";
};

// Each row becomes a test of its own, in the order from, to, playing, aiming, looking, fadingIn,
// fadingOut, actions, look, arm, check. The first reads: in "idleBasic" with "idle" playing, arm
// off and look-at on, going to "walk" fades "walk" in and "idle" out, plays no action, leaves both
// amounts alone and halts the player. Tests are numbered by position, so a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerTransitions,
    testing::Values(
        TransitionCase{"idleBasic", "walk", {"idle"}, false, true, {"walk"}, {"idle"}, {}, Still, Still,
                       stopsAndKeepsSteps},
        TransitionCase{"idleBasic", "idleInactive", {"idle"}, false, true, {"idle_inactive"}, {"idle"}, {}, Out, Still,
                       stopsAndKeepsSteps},
        TransitionCase{"idleBasic", "idleKill", {"idle"}, false, true, {"idle_kill"}, {"idle"}, {}, Out, Still, {}},
        TransitionCase{"idleBasic", "accelerate", {"idle"}, false, true, {}, {"idle"}, {"accelerate"}, Out, Still, {}},
        TransitionCase{"idleBasic", "idleShadow", {"idle"}, false, true, {"aimming", "idle_legs"}, {"idle"}, {}, Out, In,
                       {}},
        TransitionCase{"idleBasic", "decoy", {"idle"}, false, true, {}, {}, {"decoy"}, Still, Still, {}},
        TransitionCase{"idleBasic", "crouchSVision", {"idle"}, false, true, {}, {"idle"}, {"vision"}, Out, Still, {}},
        TransitionCase{"idleBasic", "summonCrow", {"idle"}, false, true, {}, {}, {"summon"}, Out, Still, {}},
        TransitionCase{"idleInactive", "idleBasic", {"idle_inactive"}, false, false, {"idle"}, {"idle_inactive"}, {}, In,
                       Still, stopsAndKeepsSteps},
        TransitionCase{"idleInactive", "decoy", {"idle_inactive"}, false, true, {"idle"}, {"idle_inactive"}, {"decoy"},
                       Out, Still, {}},
        TransitionCase{"idleKill", "walkKill", {"idle_kill"}, false, true, {"walk_kill"}, {"idle_kill"}, {}, Still, Still,
                       {}},
        TransitionCase{"idleKill", "idleBasic", {"idle_kill"}, false, false, {"idle"}, {"idle_kill"}, {}, In, Still, {}},
        TransitionCase{"walk", "idleBasic", {"walk"}, false, true, {"idle"}, {"walk"}, {}, Still, Still, mutesAndUnzooms},
        TransitionCase{"walk", "movingShadow", {"walk"}, false, true, {"idle_legs", "walk_legs", "aimming"}, {"walk"},
                       {}, Out, In, mutesAndUnzooms},
        TransitionCase{"walk", "accelerate", {"walk"}, false, true, {}, {"walk"}, {"accelerate"}, Out, Still,
                       mutesAndUnzooms},
        // A pair the table does not list plays only the old state's steps for every change.
        TransitionCase{"walk", "dying", {"walk"}, false, true, {}, {}, {}, Still, Still, mutesAndUnzooms},
        TransitionCase{"walkKill", "walk", {"walk_kill"}, false, false, {"walk"}, {"walk_kill"}, {}, Still, Still,
                       mutesAndUnzooms},
        TransitionCase{"idleShadow", "idleBasic", {"aimming", "idle_legs"}, true, false, {"idle"},
                       {"aimming", "idle_legs"}, {}, In, Out, {}},
        TransitionCase{"idleShadow", "movingShadow", {"aimming", "idle_legs"}, true, false, {"walk_legs"}, {}, {}, Still,
                       Still, {}},
        TransitionCase{"movingShadow", "walk", {"aimming", "idle_legs", "walk_legs"}, true, false, {"walk"},
                       {"aimming", "idle_legs", "walk_legs"}, {}, In, Out, {}},
        TransitionCase{"movingShadow", "accelerateTeleport", {"aimming", "idle_legs", "walk_legs"}, true, false, {},
                       {"aimming", "idle_legs", "walk_legs"}, {"teleport"}, Still, Out, {}},
        TransitionCase{"accelerate", "run", {}, false, false, {"run"}, {}, {}, In, Still, {}},
        TransitionCase{"accelerate", "brake", {}, false, false, {"walk"}, {}, {"brake"}, In, Still,
                       [](PlayerLevel& level) { EXPECT_FALSE(level.animation()->isActionOn("accelerate")); }},
        TransitionCase{"run", "brake", {"run"}, false, true, {"walk"}, {"run"}, {"brake"}, Still, Still, {}},
        TransitionCase{"brake", "accelerate", {"walk"}, false, true, {}, {"walk"}, {"accelerate"}, Out, Still, {}},
        TransitionCase{"brake", "idleBasic", {"walk"}, false, false, {"idle"}, {"walk"}, {}, In, Still, {}},
        TransitionCase{"creatingShadow", "stopCreateShadow", {"aimming"}, true, false, {}, {}, {"stop_shadow"}, Still,
                       Out, {}},
        TransitionCase{"stopCreateShadow", "idleShadow", {"aimming"}, false, false, {}, {}, {}, Still, In, {}},
        TransitionCase{"accelerateTeleport", "teleporting", {}, true, false, {}, {}, {}, Still, Out,
                       [](PlayerLevel& level) { EXPECT_FALSE(level.component<ModelComponent>()->enabled); }},
        TransitionCase{"teleporting", "brakeTeleport", {}, false, false, {}, {}, {"stop_teleport"}, In, Still,
                       [](PlayerLevel& level) {
                           // On arrival the stele appears along with the player. The row's own
                           // columns cover the player's animation alone, so the companion is
                           // checked here.
                           ModelComponent* stele = modelOf("shadow_stele");
                           EXPECT_TRUE(stele->enabled);
                           EXPECT_FLOAT_EQ(stele->tint.w, 1.0f);
                           EXPECT_TRUE(level.component<ModelComponent>()->enabled);
                           auto* place = EntityManager::getInstance().getComponent<TransformComponent>(
                               EntityManager::getInstance().findEntityByName("shadow_stele"));
                           // The stele is placed half a unit above the player's position, measured
                           // against where the player is now, so moving the start point does not
                           // affect this.
                           EXPECT_NEAR(place->getPosition()->y(), level.position().y() + 0.5f, 1e-4f);
                           // The stele has its own animation component and plays an action of the
                           // same name as the player's, so both must be started by the change.
                           EXPECT_TRUE(EntityManager::getInstance()
                                           .getComponent<AnimationComponent>(place->owner)
                                           ->isActionOn("stop_teleport"));
                       }},
        TransitionCase{"brakeTeleport", "idleBasic", {}, false, false, {"idle"}, {}, {}, Still, Still,
                       [](PlayerLevel&) { EXPECT_FALSE(modelOf("shadow_stele")->enabled); }},
        TransitionCase{"leavingShadowWall", "falling", {"blending"}, false, false, {"falling"}, {"blending"}, {}, Still,
                       Still, {}},
        TransitionCase{"falling", "landing", {"falling"}, false, false, {}, {"falling"}, {"land"}, Still, Still, {}},
        TransitionCase{"landing", "grounding", {}, false, false, {"idle"}, {}, {}, In, Still, {}},
        TransitionCase{"crouchSVision", "specialVision", {}, false, false, {"visioning"}, {}, {}, Still, Still,
                       [](PlayerLevel&) {
                           // The vision is a flag of the world and not of the player, so it is
                           // read from there.
                           EXPECT_TRUE(World::getInstance()->specialVision);
                           // The sound is found by the name of its instance, which differs from
                           // its file name. The ASSERT below leaves this lambda only, which is
                           // enough to keep the null pointer from being used.
                           SoundInstance* sound = SoundSystem::getInstance().findSoundInstance("special_vision");
                           ASSERT_NE(sound, nullptr);
                           EXPECT_EQ(sound->file, "data/sfx/specialvision1.wav");
                           EXPECT_FLOAT_EQ(sound->targetVolume, 0.5f);
                       }},
        TransitionCase{"idleCG", "crouchRecharge", {"idle_cg"}, false, true, {}, {}, {"recharge"}, Out, Still,
                       [](PlayerLevel& level) {
                           // The shared check is called from inside this one because a row has
                           // room for a single function; the recharge must halt the player as well
                           // as start its sound.
                           stopsAndKeepsSteps(level);
                           SoundInstance* sound = SoundSystem::getInstance().findSoundInstance("recharge");
                           ASSERT_NE(sound, nullptr);
                           EXPECT_EQ(sound->file, "data/sfx/recargar_shadow.ogg");
                           EXPECT_EQ(sound->channelName, "shadow_sfx");
                           // The target is checked rather than the volume, so a sound that is
                           // still fading in passes too.
                           EXPECT_FLOAT_EQ(sound->targetVolume, 0.7f);
                       }},
        TransitionCase{"idleCG", "idleBasic", {"idle_cg"}, false, false, {"idle"}, {"idle_cg"}, {}, In, Still, {}},
        // Entering the cinematic idle clears every cycle at once for its own.
        TransitionCase{"idleBasic", "idleCG", {"idle", "walk"}, false, true, {"idle_cg"}, {"idle", "walk"}, {}, Out,
                       Still, {}},
        TransitionCase{"summonCrow", "idleBasic", {"idle"}, false, false, {}, {}, {}, In, Still, {}}));

}  // namespace
