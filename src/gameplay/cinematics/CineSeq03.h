#pragma once
// The goddess moves on and explains the teleport's limits. The lesson lasts until her last line
// has been spoken, so that the lesson of the guard, which waits for it, never talks over it. Its
// trigger ("trigger003", past the first teleport) starts it; a player who comes round that
// trigger to the guard's has it told there, first.
#include "gameplay/cinematics/CinematicSequence.h"

class BTGoddess;

class CineSeq03 : public CinematicSequence {
public:
    explicit CineSeq03(Entity* sequenceEntity);

    // Whether a teleport lesson is still being given in the level.
    static bool isRunning();
    // When the level's trigger of the lesson still waits for the player and no lesson runs, the
    // lesson starts now and the trigger is put out of play, so that it is told once.
    static void startIfStillToTell();

    // Seconds of the last line, "make your own shadow", and of its subtitle.
    static constexpr float lastLineSeconds = 7.0f;

    BTGoddess* goddess = nullptr;

private:
    int audio4();
    int goddessTeleport();

    bool lastLineGiven = false;
};
