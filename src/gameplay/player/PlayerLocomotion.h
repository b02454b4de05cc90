#pragma once
// Turns the player's movement input into a walk: a direction relative to the gameplay camera
// (forward is where the camera looks, flattened), a speed that eases toward walking, running or
// the slow aiming pace, and a turn of the player toward where it goes. The movement and idle
// states call it once per step with their own flags. One for the whole run; every loaded level
// points it at its player.
class CharacterControllerComponent;
class Entity;

class PlayerLocomotion {
public:
    static PlayerLocomotion& getInstance();

    PlayerLocomotion(const PlayerLocomotion&) = delete;
    PlayerLocomotion& operator=(const PlayerLocomotion&) = delete;

    // The player and its character controller (null when it has none).
    void setPlayer(Entity* newPlayer);

    // One step: reads the movement input when readInput (else moves on none), eases the speed
    // toward the run speed while running is allowed and held, else toward the walk speed (the
    // aim speed while aiming without running), eases the controller's walk toward the direction
    // and, when turn, turns the player toward it. True when there was a direction to go.
    bool update(float dt, bool turn, bool allowRun, bool readInput);

    Entity* player = nullptr;
    CharacterControllerComponent* controller = nullptr;
    float walkSpeed = 0.025f;
    float runSpeed = 0.08f;
    // Radians per second.
    float turnRate = 5.0f;
    // currentSpeed / runSpeed blends the movement animations and the camera zoom.
    float currentSpeed = 0.025f;
    float targetSpeed = 0.025f;
    float aimSpeed = 0.005f;

private:
    PlayerLocomotion() = default;
};
