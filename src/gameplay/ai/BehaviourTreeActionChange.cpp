// What a change of action shows and says: the crow's flight cycles, the goddess's one-shots and
// the guards' cycles and voice lines.
#include "core/entity/Entity.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BehaviourTree.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "platform/clock/Clock.h"

namespace {

// Odd means the first choice.
bool coinFlip() { return platform::clock::rand() % 2 == 1; }

// The old cycles fade out over the same delay in which the new one comes to full weight; a delay
// of 0 switches at once.
void changeCycle(AnimationComponent* animation, const std::string& cycle, float delay) {
    animation->clearAllCycles(delay);
    animation->blendCycle(cycle, 1.0f, delay);
}

// The guard's alert state (calm without enemy data).
int alertStateOf(Entity* owner) {
    auto* data = EntityManager::getInstance().getComponent<EnemyDataComponent>(owner);
    return data ? data->alertState : 0;
}

}  // namespace

// Called by execAction just before the action runs, on each tick that runs one and not just on
// changes. The crow and the goddess are told apart by tag; other owners count as guards and need
// an animation component.
void BehaviourTree::onActionChange(const std::string& newAction, const std::string& previousAction) {
    // Stands before the comparison of names because the head has to go on turning while the same
    // action repeats.
    if (owner && EntityManager::getInstance().getComponent<EnemyDataComponent>(owner)) updateLookAt();
    // Without this exit a running action would restart its cycle and voice line on every tick.
    if (newAction == previousAction) return;
    if (owner && owner->tag == "CROW") {
        onCrowActionChange(newAction);
    } else if (owner && owner->tag == "GODDESS") {
        onGoddessActionChange(newAction);
    } else if (animation) {
        onEnemyActionChange(newAction, previousAction);
    }
}

void BehaviourTree::onCrowActionChange(const std::string& newAction) {
    if (!animation) return;
    if (newAction == "appear") changeCycle(animation, "idle_fly", 0.0f);
    else if (newAction == "trackNextPoint") changeCycle(animation, "fly", 1.5f);
}

// Works on the goddess's two entities rather than on the tree's own animation, which the
// constructor leaves null for her tag. Either entity may be unset, and then its part is skipped.
void BehaviourTree::onGoddessActionChange(const std::string& newAction) {
    EntityManager& entities = EntityManager::getInstance();
    AnimationComponent* goddess = goddessModel ? entities.getComponent<AnimationComponent>(goddessModel) : nullptr;
    AnimationComponent* crowForm =
        goddessCrowForm ? entities.getComponent<AnimationComponent>(goddessCrowForm) : nullptr;
    if (newAction == "flyToPlace") {
        if (!crowForm) return;
        crowForm->executeAction("reborn", 0.5f, 0.5f, 1.0f, false);
        // The hovering cycle fades in over the same 1.5 seconds in which the standing one fades
        // out, beneath the one-shot.
        crowForm->blendCycle("idle_fly", 1.0f, 1.5f);
        crowForm->clearCycle("idle", 1.5f);
        return;
    }
    if (!goddess) return;
    if (newAction == "beBorn") goddess->executeAction("appear", 0.0f, 3.0f, 1.0f, false);
    else if (newAction == "givePowers") goddess->executeAction("give", 0.5f, 0.5f, 1.0f, false);
    else if (newAction == "dissappear") goddess->executeAction("disappear", 0.5f, 0.0f, 1.0f, true);
    else if (newAction == "appear") goddess->executeAction("appear", 0.0f, 0.5f, 1.0f, false);
    else if (newAction == "poof") goddess->executeAction("disappear", 0.5f, 0.0f, 1.0f, true);
}

// The prefix carries its own underscore: "what_" with a variant of "2" gives
// data/sfx/voices/what_2.mp3. Animation and owner must both be set; onActionChange has checked the
// animation before a guard's change gets here.
void BehaviourTree::playVoiceLine(const std::string& prefix) {
    const std::string file = "data/sfx/voices/" + prefix + animation->getVoiceVariant() + ".mp3";
    TransformComponent* transform = EntityManager::getInstance().getComponent<TransformComponent>(owner);
    // A guard without a transform is heard from the world's origin.
    btVector3 position = transform ? *transform->getPosition() : btVector3(0, 0, 0);
    const btVector3 still(0, 0, 0);
    SoundSystem::getInstance().play3D(owner->name, file, "", &position, &still, false, 1.0f, 1.0f, -1.0f,
                                      10000.0f);
}

// Picks a cycle, and for some actions a voice line, by the new action's name. An action not named
// here leaves the running cycle alone, so a new leaf needs a branch only if it should look
// different. Alert 2 is Searching, which in several branches swaps the calm cycle for a cautious
// one.
void BehaviourTree::onEnemyActionChange(const std::string& a, const std::string& previous) {
    const int alert = alertStateOf(owner);
    if (a == "goToSoundSource") {
        playVoiceLine(coinFlip() ? "what_" : "heard_");
        changeCycle(animation, "caution", 0.2f);
    } else if (a == "stopTracking") {
        changeCycle(animation, "idle_caution", 0.5f);
    } else if (a == "goToGKPlace") {
        if (alert == 2) playVoiceLine("got_");
        changeCycle(animation, alert == 2 ? "caution" : "walk", 0.5f);
    } else if (a == "lookAtGK") {
        changeCycle(animation, alert == 2 ? "idle_caution" : "idle", 0.5f);
    } else if (a == "goToFirstWP" || a == "goToCurrentWP") {
        changeCycle(animation, alert == 2 ? "caution" : "walk", 0.5f);
    } else if (a == "idle") {
        // Arriving from the walk to a waypoint takes precedence over the alert state, so even a
        // searching guard gets idle_walk here.
        if (previous == "goToCurrentWP") changeCycle(animation, "idle_walk", 0.5f);
        else if (alert == 2) changeCycle(animation, "idle_caution", 0.5f);
        else changeCycle(animation, coinFlip() ? "idle_guard" : "idle", 0.5f);
    } else if (a == "lookForPlayer") {
        // Any state but Calm counts here, where the other branches ask for Searching alone.
        changeCycle(animation, alert != 0 ? "idle_caution" : "idle", 0.5f);
    } else if (a == "attack") {
        changeCycle(animation, "idle_fight", 0.5f);
    } else if (a == "lookToAlly") {
        changeCycle(animation, "idle", 0.5f);
    } else if (a == "goWithAlly") {
        changeCycle(animation, "caution", 0.5f);
    } else if (a == "goToCorpse") {
        playVoiceLine("body_");
        changeCycle(animation, "caution", 0.5f);
    } else if (a == "idle2") {
        changeCycle(animation, "idle2", 0.5f);
    } else if (a == "talkLeft") {
        changeCycle(animation, "talk_left", 0.5f);
    } else if (a == "talkRight") {
        changeCycle(animation, "talk_right", 0.5f);
    } else if (a == "chasePlayer" || a == "chasePlayer2") {
        changeCycle(animation, "run", 0.5f);
        // Returning from trackNextPoint continues a chase already announced, so the guard stays
        // silent. That action has no branch here, so the run cycle lasts through it. Going from
        // chasePlayer to chasePlayer2 does count as a change and speaks again.
        if (previous != "trackNextPoint") playVoiceLine(coinFlip() ? "there_" : "get_");
    }
}
