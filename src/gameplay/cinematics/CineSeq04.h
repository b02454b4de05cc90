#pragma once
// The first guard: the goddess points him out and vanishes, and once the player has begun a
// silent kill, the hint to hide the body follows. A player who reaches the guard while the
// goddess is still teaching the teleport's limits hears her out first: the guard's lesson
// starts once that lesson is over. One who comes to the guard round the trigger of those limits
// has them told first, there, and the guard's lesson after them. A guard the player has killed
// already, before the lesson, counts as its kill: the sign to kill him does not come up, and the
// hint to hide the body follows.
#include "gameplay/cinematics/CinematicSequence.h"

class BTGoddess;

class CineSeq04 : public CinematicSequence {
public:
    explicit CineSeq04(Entity* sequenceEntity);

    BTGoddess* goddess = nullptr;
    // The player has been seen in a silent kill since the sequence began, or the guard was dead
    // already.
    bool killSeen = false;
    // The lesson waits for the teleport's lesson to end before it starts.
    bool waitingForTheLessonBefore = false;

    Entity* guard = nullptr;
    int guardId = -1;

private:
    // The guard of the lesson has been killed, whenever that was.
    bool guardKilled() const;
    void startLesson();
    int audio6();
    int tutorialHideCorpse();
};
