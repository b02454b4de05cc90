// The transition effects of the player's automaton: what a change of state does to the player's
// animations, sounds and camera, by the state it leaves and the state it enters. The first table
// looks at the new state alone; the second at the old state (its "always" steps, for every new
// state) and then at the pair. A pair that is not listed does nothing more. Steps run in order.
#include <vector>

#include "core/RandomNumbers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/render/ModelComponent.h"

// One step of a transition kept as data, so that the table can list steps instead of calling them.
// The kind decides which fields are read: a is the delay, or the delay in for Exec, and b is the
// delay out. The builders below fill the fields by position, so a new field belongs at the end, or
// every builder has to be changed with it.
struct AUTPlayer::Effect {
    enum Kind {
        Blend,       // blendCycle(name, weight, delay)
        Clear,       // clearCycle(name, delay)
        ClearAll,    // clearAllCycles(delay)
        Exec,        // executeAction(name, delay in, delay out, weight, lock)
        Remove,      // removeAction(name, 0)
        RemoveIfOn,  // the same, only while the action plays
        LookIn,      // fadeInLookAt(delay)
        LookOut,     // fadeOutLookAt(delay)
        IkIn,        // fadeInArmIk(delay)
        IkOut,       // fadeOutArmIk(delay)
        LookPoint,   // a new random look point for the new state
        Stop,        // stopMovement
        Mute,        // the current footsteps' target volume 0
        ZoomZero,    // the gameplay camera's zoom back to 0
        HoldArm,     // holdArmIkTarget
        ReleaseArm,  // releaseArmIkTarget
        Call,        // one of the automaton's own steps
    };
    Kind kind;
    // Only the pointer is kept. The table passes string literals, which live as long as the
    // program; a name from a temporary string would dangle.
    const char* name = nullptr;
    float a = 0.0f, b = 0.0f, weight = 0.0f;
    bool lock = false;
    // Set for Call alone and null for the other kinds, which is why applyEffect looks at the kind
    // before it goes through this pointer.
    void (AUTPlayer::*call)() = nullptr;
};

namespace {

using Effect = AUTPlayer::Effect;
using Steps = std::vector<Effect>;

// The arguments follow blendCycle, with the weight before the delay, but the delay is stored in a:
// blend("walk", 1, 0.5f) gives a = 0.5, b = 0 and weight = 1.
Effect blend(const char* name, float weight, float delay) { return {Effect::Blend, name, delay, 0, weight}; }
Effect clear(const char* name, float delay) { return {Effect::Clear, name, delay}; }
Effect clearAll(float delay) { return {Effect::ClearAll, nullptr, delay}; }
// For example, exec("brake", 0.1f, 0.3f, 1, false) fades in over 0.1 and out over 0.3, at full
// weight and without the lock.
Effect exec(const char* name, float in, float out, float weight, bool lock) {
    return {Effect::Exec, name, in, out, weight, lock};
}
Effect remove(const char* name) { return {Effect::Remove, name}; }
Effect removeIfOn(const char* name) { return {Effect::RemoveIfOn, name}; }
Effect lookIn(float delay) { return {Effect::LookIn, nullptr, delay}; }
Effect lookOut(float delay) { return {Effect::LookOut, nullptr, delay}; }
Effect ikIn(float delay) { return {Effect::IkIn, nullptr, delay}; }
Effect ikOut(float delay) { return {Effect::IkOut, nullptr, delay}; }
// The zeros and the false only fill the places before the last field, where the member function
// goes.
Effect call(void (AUTPlayer::*step)()) { return {Effect::Call, nullptr, 0, 0, 0, false, step}; }
const Effect lookPoint{Effect::LookPoint};
const Effect stop{Effect::Stop};
const Effect mute{Effect::Mute};
const Effect zoomZero{Effect::ZoomZero};
// Used on both ways into creatingShadow. Its counterpart releaseArm comes in the pair from
// stopCreateShadow to idleShadow, so the arm's target stays held for the whole growth of the
// volume; a new way out of these states would need the release too.
const Effect holdArm{Effect::HoldArm};
const Effect releaseArm{Effect::ReleaseArm};
// Comes last in each pair that leads to silentMurder, after the steps that stop the player or
// bring in the "idle" cycle, so the kill starts with those already requested.
const Effect startKill = call(&AUTPlayer::performKill);

struct Pair {
    const char* to;
    Steps steps;
};
// The always steps run even when the new state has no pair here. The idle rows stop the movement
// that way; the walking rows do not, so their pairs into silentMurder carry a stop of their own.
struct OldState {
    const char* from;
    Steps always;
    std::vector<Pair> pairs;
};

// The way into the aiming stance from each idle, and into the three powers of the idles.
Steps intoAim(const char* idle) {
    // The stance is made of two cycles, "aimming" and a separate one for the legs. Going from
    // idleShadow to movingShadow adds "walk_legs" without clearing "idle_legs", and for that
    // reason the ways from movingShadow to walk and to the teleport clear both leg cycles.
    return {clear(idle, 0.5f), lookOut(0.5f), ikIn(0.5f), blend("aimming", 1, 0.5f), blend("idle_legs", 1, 0.2f)};
}
// The action is locked and has no delay out. The pairs from accelerate to brake and to idleBasic
// therefore remove it by name before they play "brake".
Steps intoRun(const char* from) { return {clear(from, 0.1f), exec("accelerate", 0.1f, 0, 1, true), lookOut(0.1f)}; }
// The action is started with the lock, and crouchSVision stays in its state until
// releaseAction("vision") returns true.
Steps intoVision(const char* idle) { return {lookOut(0.5f), exec("vision", 0.5f, 0.5f, 1, true), clear(idle, 0.5f)}; }
Steps intoDecoy(const char* idle) {
    // The other idles are exchanged for "idle" under the action. From idleBasic that cycle is
    // already playing, so its pair in the table has the action alone.
    return {clear(idle, 0.5f), blend("idle", 1, 0.5f), lookOut(0.5f), exec("decoy", 0.5f, 0.5f, 1, false)};
}
Steps intoSummon(const char* idle) {
    // With "idle" blended in already here, the summonCrow row has only the look-at to bring back
    // once the action is over.
    return {clear(idle, 0.5f), blend("idle", 1, 0.5f), lookOut(0.5f), exec("summon", 0.5f, 0.5f, 1, false)};
}

// The names must match the states' names letter for letter, since a misspelt one is simply never
// found. A state needs no row when its entry has done the work: riseSVision has none, because the
// pair into it already blends "idle" and the look-at back in.
const std::vector<OldState>& transitionTable() {
    // Built once, at the first call, and shared by every later one. Keep one row for each old
    // state, as the search ends at the first match. Effects begun in one row are often ended in
    // another: a stance entered with lookOut and ikIn is left with ikOut and lookIn, so a new pair
    // has to undo what the way into its old state set up.
    static const std::vector<OldState> table = {
        {"idleBasic",
         {stop},
         {{"idleInactive", {lookOut(0.1f), clear("idle", 1.5f), blend("idle_inactive", 1, 1.5f), lookPoint}},
          {"idleKill", {lookOut(0.1f), clear("idle", 1.5f), blend("idle_kill", 1, 1.5f)}},
          {"walk", {clear("idle", 0.5f), blend("walk", 1, 0.5f), lookPoint}},
          {"accelerate", intoRun("idle")},
          {"idleShadow", intoAim("idle")},
          {"decoy", {exec("decoy", 0.5f, 0.5f, 1, false)}},
          {"crouchSVision", intoVision("idle")},
          {"summonCrow", {lookOut(0.5f), exec("summon", 0.5f, 0.5f, 1, false)}},
          {"silentMurder", {startKill}}}},
        {"idleCG",
         {stop},
         {{"idleBasic", {lookIn(5), clearAll(1), blend("idle", 1, 1), lookPoint}},
          {"crouchRecharge", {call(&AUTPlayer::startRecharge)}}}},
        {"idleInactive",
         {stop},
         {{"idleBasic", {lookIn(5), clear("idle_inactive", 2.5f), blend("idle", 1, 2.5f), lookPoint}},
          {"idleKill", {lookIn(5), blend("idle_kill", 1, 0.5f), clear("idle_inactive", 0.5f)}},
          {"walk", {lookIn(5), clear("idle_inactive", 0.5f), blend("walk", 1, 0.5f), lookPoint}},
          {"accelerate", intoRun("idle_inactive")},
          {"idleShadow", intoAim("idle_inactive")},
          {"decoy", intoDecoy("idle_inactive")},
          {"silentMurder", {clear("idle_inactive", 0.5f), blend("idle", 1, 0.5f), startKill}},
          {"crouchSVision", intoVision("idle_inactive")},
          {"summonCrow", intoSummon("idle_inactive")}}},
        {"idleKill",
         {stop},
         {{"idleBasic", {lookIn(2), clear("idle_kill", 1.5f), blend("idle", 1, 1.5f), lookPoint}},
          {"walkKill", {clear("idle_kill", 0.5f), blend("walk_kill", 1, 0.5f)}},
          {"accelerate", intoRun("idle_kill")},
          {"idleShadow", intoAim("idle_kill")},
          {"decoy", intoDecoy("idle_kill")},
          {"silentMurder", {clear("idle_kill", 0.5f), blend("idle", 1, 0.5f), startKill}},
          {"crouchSVision", intoVision("idle_kill")},
          {"summonCrow", intoSummon("idle_kill")}}},
        {"walk",
         {mute, zoomZero},
         {{"idleBasic", {blend("idle", 1, 0.5f), clear("walk", 0.5f), lookPoint}},
          {"walkKill", {clear("walk", 0.5f), blend("walk_kill", 1, 0.5f)}},
          {"silentMurder", {stop, blend("idle", 1, 0.5f), clear("walk", 0.5f), startKill}},
          {"decoy", {lookOut(0.5f), exec("decoy", 0.5f, 0.5f, 1, false)}},
          {"movingShadow",
           {blend("idle_legs", 1, 0.2f), clear("walk", 0.5f), blend("walk_legs", 1, 0.1f), lookOut(0.5f), ikIn(0.5f),
            blend("aimming", 1, 0.5f)}},
          {"accelerate", intoRun("walk")}}},
        {"walkKill",
         {mute, zoomZero},
         {{"idleKill", {blend("idle_kill", 1, 0.5f), clear("walk_kill", 0.5f)}},
          {"walk", {clear("walk_kill", 0.5f), blend("walk", 1, 0.5f), lookPoint}},
          {"silentMurder", {stop, blend("idle", 1, 0.5f), clear("walk_kill", 0.5f), startKill}},
          {"decoy", {lookOut(0.5f), exec("decoy", 0.5f, 0.5f, 1, false)}},
          {"movingShadow",
           {blend("idle_legs", 1, 0.5f), clear("walk_kill", 0.5f), blend("walk_legs", 1, 0.5f), lookOut(0.5f),
            ikIn(0.5f), blend("aimming", 1, 0.1f)}},
          {"accelerate", intoRun("walk_kill")}}},
        {"idleShadow",
         {},
         {{"idleBasic",
           {clear("aimming", 0.5f), clear("idle_legs", 0.5f), ikOut(0.5f), removeIfOn("aim"), blend("idle", 1, 0.5f),
            lookIn(3)}},
          {"movingShadow", {blend("walk_legs", 1, 0.1f), blend("aimming", 1, 0.5f)}},
          {"creatingShadow", {holdArm}},
          {"accelerateTeleport",
           {clear("idle_legs", 0.1f), removeIfOn("stop_shadow"), removeIfOn("aim"), clear("aimming", 0.1f),
            ikOut(0.2f)}}}},
        {"movingShadow",
         {},
         {{"walk",
           {clear("idle_legs", 0.5f), clear("aimming", 0.5f), ikOut(0.2f), removeIfOn("aim"), clear("walk_legs", 0.5f),
            blend("walk", 1, 0.5f), lookIn(3)}},
          {"idleShadow", {clear("walk_legs", 0.5f), blend("idle_legs", 1, 0.5f)}},
          {"creatingShadow", {holdArm, clear("walk_legs", 0.5f), blend("idle_legs", 1, 0.5f)}},
          {"accelerateTeleport",
           {clear("walk_legs", 0.5f), clear("idle_legs", 0.1f), removeIfOn("stop_shadow"), removeIfOn("aim"),
            clear("aimming", 0.1f), exec("teleport", 0, 0.1f, 1, false), ikOut(0.2f)}}}},
        {"accelerate",
         {},
         {{"run", {blend("run", 1, 0), lookIn(3)}},
          {"brake", {blend("walk", 1, 0.1f), remove("accelerate"), exec("brake", 0.1f, 0.3f, 1, false), lookIn(3)}},
          {"idleBasic",
           {clearAll(0.1f), blend("idle", 1, 0.1f), remove("accelerate"), exec("brake", 0.1f, 0.3f, 1, false),
            lookIn(3)}}}},
        {"run",
         {},
         {{"brake", {clear("run", 0.1f), blend("walk", 1, 0.1f), exec("brake", 0.1f, 0.1f, 1, false), lookIn(3)}}}},
        {"brake",
         {},
         {{"accelerate", {clear("walk", 0.1f), exec("accelerate", 0.05f, 0, 1, true), lookOut(0.1f)}},
          {"idleBasic", {clearAll(0.1f), blend("idle", 1, 0.1f), lookIn(3)}}}},
        {"creatingShadow", {}, {{"stopCreateShadow", {ikOut(0.5f), exec("stop_shadow", 0.5f, 0.5f, 1, false)}}}},
        {"accelerateTeleport", {}, {{"teleporting", {ikOut(0), call(&AUTPlayer::hideForFlight)}}}},
        {"teleporting",
         {},
         {{"brakeTeleport", {call(&AUTPlayer::arriveOnFloor), exec("stop_teleport", 0, 0, 1, false), lookIn(7)}}}},
        {"brakeTeleport", {}, {{"idleBasic", {call(&AUTPlayer::endArrival), blend("idle", 1, 0.1f)}}}},
        {"blendedWall",
         {call(&AUTPlayer::leaveWall)},
         {{"silentMurder", {clearAll(0.5f), blend("idle", 1, 0.5f), startKill}}}},
        {"leavingShadowWall", {}, {{"falling", {clear("blending", 0.05f), blend("falling", 1, 0.05f)}}}},
        {"falling", {}, {{"landing", {clear("falling", 0.05f), exec("land", 0.05f, 0.3f, 1, false)}}}},
        {"landing", {}, {{"grounding", {blend("idle", 1, 0.3f), lookIn(7)}}}},
        {"crouchSVision", {}, {{"specialVision", {call(&AUTPlayer::startSpecialVision), blend("visioning", 1, 0)}}}},
        {"specialVision",
         {},
         {{"riseSVision",
           {call(&AUTPlayer::endSpecialVision), exec("stop_vision", 0.2f, 0.2f, 1, false), clear("visioning", 1),
            blend("idle", 1, 1), lookIn(3)}}}},
        {"silentMurder",
         {},
         {{"idleBasic", {call(&AUTPlayer::returnFromKill), blend("idle", 1, 0.5f), lookIn(3), lookPoint,
                         call(&AUTPlayer::endKill)}}}},
        {"stopCreateShadow", {}, {{"idleShadow", {ikIn(0.2f), releaseArm}}}},
        {"summonCrow", {lookIn(5)}, {}},
    };
    return table;
}

}  // namespace

// Has to run while getState() still gives the old state. Were the new name stored first, the
// search would find the new state's row and play the steps for leaving it.
void AUTPlayer::playTransitionEffects(const std::string& newState) {
    // By the new state alone.
    if (newState == "idleBasic") {
        // Drawn anew at each entry, within a quarter either side of inactivityTime: a value of 8
        // would give a wait between 6 and 10.
        idleCountdown = randomFloat(0.75f * inactivityTime, 1.25f * inactivityTime);
        idleElapsed = 0.0f;
    } else if (newState == "reborn") {
        // The update with a step of zero lets the character take in the cleared cycles without any
        // animation time passing.
        if (animation) {
            animation->clearAllCycles(0.0f);
            if (CharacterInstance* character = animation->getCharacter()) character->update(0.0f, false);
            animation->fadeOutLookAt(0.0f);
        }
    } else if (newState == "doorCG") {
        // These steps come before those of the old state: a walking player is first placed at the
        // door, and then the walk row mutes the footsteps and resets the zoom.
        enterDoor();
    } else if (newState == "idleCG") {
        // Only cycles are cleared, not actions, so a "recharge" action still playing is left to
        // finish over "idle_cg". The zero delays make the change a cut and not a blend.
        if (animation) {
            animation->fadeOutLookAt(0.0f);
            animation->clearAllCycles(0.0f);
            animation->blendCycle("idle_cg", 1.0f, 0.0f);
        }
    }

    // By the old state, then the pair.
    const std::string old = getState();
    // The old name was copied above, so the row stays the right one even if a step should change
    // the state.
    for (const OldState& row : transitionTable()) {
        if (old != row.from) continue;
        // The order matters when leaving a wall: leaveWall first moves the player to the
        // destination and shows the model, and only then does the pair into silentMurder start the
        // kill there.
        for (const Effect& effect : row.always) applyEffect(effect, newState);
        for (const Pair& pair : row.pairs)
            if (newState == pair.to)
                for (const Effect& effect : pair.steps) applyEffect(effect, newState);
        // Ends the search over old states. The pairs have no such stop, so a new state listed
        // twice in one row would run both lists.
        break;
    }
}

// Sorts the kinds into three groups: the automaton's own steps, the effects that need no animation
// component, and those that do. A new kind needs a case in one of the switches, because the
// default branches would let it pass without doing anything.
void AUTPlayer::applyEffect(const Effect& effect, const std::string& newState) {
    // Handled before the test for the animation component, so a step called this way has to test
    // for it itself, as startRecharge does.
    if (effect.kind == Effect::Call) {
        (this->*effect.call)();
        return;
    }
    switch (effect.kind) {
    // The one kind that uses newState: the point is chosen for the state being entered, not for
    // the one getState() gives.
    case Effect::LookPoint: pickRandomLookPoint(newState); return;
    case Effect::Stop: stopMovement(); return;
    case Effect::Mute: setFootstepVolume(0.0f); return;
    case Effect::ZoomZero: setZoom(0.0f); return;
    default: break;
    }
    // Without an animation component the movement, footstep and zoom effects above have still been
    // applied; only the rest is skipped.
    if (!animation) return;
    switch (effect.kind) {
    case Effect::Blend: animation->blendCycle(effect.name, effect.weight, effect.a); break;
    case Effect::Clear: animation->clearCycle(effect.name, effect.a); break;
    case Effect::ClearAll: animation->clearAllCycles(effect.a); break;
    case Effect::Exec: animation->executeAction(effect.name, effect.a, effect.b, effect.weight, effect.lock); break;
    // Removal without a test is used only on "accelerate" when leaving that state, and each listed
    // way into it starts the action.
    case Effect::Remove: animation->removeAction(effect.name, 0.0f); break;
    case Effect::RemoveIfOn:
        // For actions that may have ended by themselves: a teleport soon after a shadow can still
        // find "stop_shadow" playing, a later one does not.
        if (animation->isActionOn(effect.name)) animation->removeAction(effect.name, 0.0f);
        break;
    case Effect::LookIn: animation->fadeInLookAt(effect.a); break;
    case Effect::LookOut: animation->fadeOutLookAt(effect.a); break;
    case Effect::IkIn: animation->fadeInArmIk(effect.a); break;
    case Effect::IkOut: animation->fadeOutArmIk(effect.a); break;
    case Effect::HoldArm: animation->holdArmIkTarget(); break;
    case Effect::ReleaseArm: animation->releaseArmIkTarget(); break;
    default: break;
    }
}
