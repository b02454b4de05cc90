#pragma once
// The base of the story's cinematic sequences: a behaviour tree whose root is a sequence of timed
// steps. A step waits for real seconds (the World's frame time) or for a camera rail, then plays
// its effects: voice lines of the goddess, subtitles, tutorial signs, player locks, camera rails,
// requests to the goddess's tree or a level change. The last step queues the sequence's own
// entity for deletion.
//
// An effect that needs an entity the level lacks (the player, a door, a trigger, the goddess's
// tree) is skipped with a message on the debug output, and the sequence goes on.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "gameplay/ai/BehaviourTree.h"

class AUTPlayer;

class CinematicSequence : public BehaviourTree {
public:
    static constexpr float noWait = -1.0f;
    static constexpr int noRail = -1;

    explicit CinematicSequence(Entity* sequenceEntity) : BehaviourTree(sequenceEntity) {}

    // A respawn does not restart a sequence.
    void reset() override {}
    // "cine state: " and the step running, in blue.
    void renderDebug() override;

    // Seconds counted by the current timed step, and what the next timed step waits (-1: none).
    float stepTimer = 0.0f;
    float waitTime = noWait;

protected:
    using Step = std::pair<const char*, Action>;
    // The root, a SEQUENCE, with one action child per step in their order.
    void buildSteps(const std::string& rootName, std::initializer_list<Step> steps);

    void startWait(float seconds) {
        waitTime = seconds;
        stepTimer = 0.0f;
    }
    // A step whose effects come once its pending wait has run out (none pending: no effects);
    // then, with a rail given, it waits while that rail runs or is next; then the after-rail
    // effects, and the next wait starts when one is given.
    int timedStep(const std::function<void()>& effects, int railId, float nextWait,
                  const std::function<void()>& afterRail = {});
    // A step that counts its wait whether one is pending or not: with none, its effects come at once.
    int unguardedStep(const std::function<void()>& effects, float nextWait);
    // The door's step of the cemetery and the village: the screen fades to black, and the
    // next step waits 4 s.
    int openDoor();
    // The sequence's entity goes at the next update of the trees.
    int die();

    // The World's real seconds of its latest update.
    static float frameSeconds();
    // A voice line of the goddess on her channel, which cuts the line still playing there.
    static void playVoice(const std::string& name, const std::string& file, float volume = 0.7f);
    // Fades the named sound out.
    static void fadeOut(const std::string& name);
    // The named sound's target volume, when it plays.
    static void setTargetVolume(const std::string& name, float volume);
    static void showSubtitle(const std::string& key, float seconds);
    static void showSign(const std::string& sign);
    static void hideSign(const std::string& sign);
    static void lockPlayer(bool locked);
    // The player entity, or null with a message naming the effect skipped.
    static Entity* player(const char* effect);
    static AUTPlayer* playerAutomaton(const char* effect);
    // The player automaton's state; empty without one.
    static std::string playerState();
    static void setCinematicHold(bool hold);
    static void changePlayerState(const std::string& state);
    // The level's entity of that name, or null with a message naming the effect skipped.
    static Entity* findNamed(const std::string& name, const char* effect);
    // The door's opening sound at the level's "door".
    static void playDoorSound();
};
