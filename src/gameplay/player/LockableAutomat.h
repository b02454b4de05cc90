#pragma once
// An automaton that the cinematic sequences can take control from: locking stops its movement,
// sends it to its resting state through its own state change (with whatever effects that
// change plays) and sets the input lock its input-reading states obey; a dying automaton only
// takes the lock, its death going on to the respawn. The player's automaton is one;
// AutomatSystem::setPlayerLocked drives it.
#include <string>

#include "gameplay/player/Automat.h"

class LockableAutomat : public Automat {
public:
    explicit LockableAutomat(Entity* owner) : Automat(owner) {}

    // Zeroes the walk direction and the motion of the character it drives.
    virtual void stopMovement() = 0;
    // The state change with its transition effects; ends in setState(name).
    virtual void changeState(const std::string& name) = 0;

    // While set, the states that read input ignore it and drift to their resting state.
    bool inputLocked = false;
};
