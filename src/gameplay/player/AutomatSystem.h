#pragma once
// Ticks every automaton once per World update, and locks or unlocks the player's automaton for
// the cinematic sequences.
class AutomatSystem {
public:
    static AutomatSystem& getInstance();

    // The name the debug overlay shows beside the update time.
    static constexpr const char* name = "AutomatSystem";

    // Every AutomatComponent of an active entity, in entity order; the component's own enabled
    // flag does not count.
    void update(float dt);
    // Locking stops the player's movement and sends its automaton to "idleBasic" before the
    // input lock is set, unless it is "dying": that one only takes the lock, and its respawn
    // brings it to "idleBasic". Unlocking only clears the lock. Without a player, an automaton
    // on it, or one that can be locked, nothing happens.
    void setPlayerLocked(bool locked);

private:
    AutomatSystem() = default;
};
