/*
 * Gives the cinematic sequences their timed steps and the effects they share. A step is called
 * again for as long as it returns RUNNING, and the steps hand time to each other through stepTimer
 * and waitTime: one step ends with startWait(), and the next counts that wait down before its own
 * effects. The static helpers reach the player, sounds, signs and subtitles through the engine's
 * singletons, and those that look up an entity do nothing when it is absent.
 */
#include "gameplay/cinematics/CinematicSequence.h"

#include "core/Application.h"
#include "core/DebugOutput.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "core/script/LuaHelper.h"

void CinematicSequence::renderDebug() {
    drawDebugText(float(application.width * 3 / 5), 350, 0xFF0000FF, "cine state: %s", lastActionName.c_str());
}

// The children are attached by the root's name, so createRoot() has to come first. The order of
// the list is the order of play.
void CinematicSequence::buildSteps(const std::string& rootName, std::initializer_list<Step> steps) {
    createRoot(rootName, BTNode::SEQUENCE);
    for (const Step& step : steps) addChild(rootName, step.first, BTNode::ACTION, nullptr, step.second);
}

int CinematicSequence::timedStep(const std::function<void()>& effects, int railId, float nextWait,
                                 const std::function<void()>& afterRail) {
    // Clearing waitTime closes this block for the later calls of the same step, so the effects
    // play once even if the step then waits many frames for its rail.
    if (waitTime != noWait) {
        stepTimer += frameSeconds();
        if (stepTimer < waitTime) return RUNNING;
        waitTime = noWait;
        if (effects) effects();
    }
    if (railId != noRail && CameraSystem::getInstance().getCurrentRailId() == railId) return RUNNING;
    if (afterRail) afterRail();
    // Starts the wait that the next step will count. Without one, waitTime stays at noWait and the
    // next timedStep() skips its effects.
    if (nextWait != noWait) startWait(nextWait);
    return DONE;
}

int CinematicSequence::unguardedStep(const std::function<void()>& effects, float nextWait) {
    stepTimer += frameSeconds();
    // With no wait pending, waitTime is -1 and the timer is never below it, so the step goes
    // straight on. With a wait of 4 s and frames of 0.5 s, the first seven calls return RUNNING
    // and the eighth plays the effects.
    if (stepTimer < waitTime) return RUNNING;
    waitTime = noWait;
    if (effects) effects();
    if (nextWait != noWait) startWait(nextWait);
    return DONE;
}

int CinematicSequence::openDoor() {
    return unguardedStep([] { CameraSystem::getInstance().toggleFadeToBlack(); }, 4.0f);
}

int CinematicSequence::die() {
    // Queued, so that the tree is not taken down while its own step is still running.
    BTSystem::getInstance().queueEntityDeletion(owner);
    return DONE;
}

float CinematicSequence::frameSeconds() { return World::getInstance()->frameDt; }

void CinematicSequence::playVoice(const std::string& name, const std::string& file, float volume) {
    SoundSystem::getInstance().play2D(name, "data/sfx/voices/goddess/" + file, "goddess", volume, volume, false);
}

void CinematicSequence::fadeOut(const std::string& name) { SoundSystem::getInstance().stopSound(name, false, false); }

void CinematicSequence::setTargetVolume(const std::string& name, float volume) {
    // A sound that is not found is passed over without a message, since it may simply have ended.
    if (SoundInstance* sound = SoundSystem::getInstance().findSoundInstance(name)) sound->targetVolume = volume;
}

void CinematicSequence::showSubtitle(const std::string& key, float seconds) {
    CameraSystem::getInstance().setSubtitle(key, seconds);
}

void CinematicSequence::showSign(const std::string& sign) { LuaHelper().enableTutorial(sign); }

void CinematicSequence::hideSign(const std::string& sign) { LuaHelper().disableTutorial(sign); }

void CinematicSequence::lockPlayer(bool locked) { World::getInstance()->setPlayerLocked(locked); }

Entity* CinematicSequence::player(const char* effect) {
    Entity* entity = World::getInstance()->player;
    if (!entity) debugPrintf("Cinematic sequence: no player in the level; skipped: %s\n", effect);
    return entity;
}

// Null comes back for a missing player, a missing component, or an automat that is null or of
// another class. Without a player only the message of player() is printed.
AUTPlayer* CinematicSequence::playerAutomaton(const char* effect) {
    Entity* entity = player(effect);
    if (!entity) return nullptr;
    auto* component = EntityManager::getInstance().getComponent<AutomatComponent>(entity);
    auto* automaton = component ? dynamic_cast<AUTPlayer*>(component->automat) : nullptr;
    if (!automaton) debugPrintf("Cinematic sequence: the player has no automaton; skipped: %s\n", effect);
    return automaton;
}

// Asks without a message, and reads the state of whatever automat the player has, not just an
// AUTPlayer.
std::string CinematicSequence::playerState() {
    Entity* entity = World::getInstance()->player;
    auto* component = entity ? EntityManager::getInstance().getComponent<AutomatComponent>(entity) : nullptr;
    return component && component->automat ? component->automat->getState() : std::string();
}

void CinematicSequence::setCinematicHold(bool hold) {
    if (AUTPlayer* automaton = playerAutomaton("the player's cinematic hold")) automaton->cinematicHold = hold;
}

void CinematicSequence::changePlayerState(const std::string& state) {
    // The state's name doubles as the effect's name in the message. AUTPlayer::changeState() also
    // releases what the player's old state was holding.
    if (AUTPlayer* automaton = playerAutomaton(state.c_str())) automaton->changeState(state);
}

Entity* CinematicSequence::findNamed(const std::string& name, const char* effect) {
    Entity* entity = EntityManager::getInstance().findEntityByName(name);
    if (!entity) debugPrintf("Cinematic sequence: the level has no \"%s\"; skipped: %s\n", name.c_str(), effect);
    return entity;
}

void CinematicSequence::playDoorSound() {
    Entity* door = findNamed("door", "the door's sound");
    auto* transform = door ? EntityManager::getInstance().getComponent<TransformComponent>(door) : nullptr;
    // Covers both a level without a door, already reported by findNamed(), and a door without a
    // transform, which is skipped silently.
    if (!transform) return;
    const btVector3 still(0, 0, 0);
    SoundSystem::getInstance().play3D("opening_door", "data/sfx/open_door.ogg", "door", transform->getPosition(), &still,
                                      false, 0.0f, 1.0f, -1.0f, 10000.0f);
}
