#pragma once
// The player's shadow volumes: made on request (at most two grow or shrink at a time; a third
// dissolves the oldest), stepped once per World update, and asked whether a point lies in one
// or is hidden from the moon. The volumes are the ShadowComponents the entity manager holds.
#include <LinearMath/btVector3.h>

#include "platform/math/Vectors.h"

class Entity;

class ShadowSystem {
public:
    static ShadowSystem& getInstance();

    // The name the debug overlay shows beside the update time.
    static constexpr const char* name = "ShadowSystem";

    // Radii at which a volume starts to count, stops growing by itself and is gone.
    static constexpr float minimumRadius = 0.7f;
    static constexpr float maximumRadius = 3.0f;
    static constexpr float goneRadius = 0.01f;

    // At the limit the oldest volume that is not already dissolving dissolves first; never
    // refuses. Answers the new volume's entity.
    Entity* createShadow(const Vector3& position, const Vector3& surfaceNormal);
    // One fixed step of every volume; the step sizes are fixed, dt is not used.
    void update(float dt);
    // Destroys every volume (respawn); the id counter keeps counting.
    void clear();

    // A volume of radius at least 0.7 whose centre is closer than radius - margin.
    bool isPointInShadow(const btVector3& point, float margin);
    // The point 0.6 below the player's position.
    bool isPlayerInShadow();
    // In a volume, or lit by no directional light (point lights do not count).
    bool isHidden(const btVector3& point);

    int maxShadows = 2;
    int nextId = 0;

private:
    ShadowSystem() = default;
};
