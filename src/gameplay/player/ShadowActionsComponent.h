#pragma once
// What the player does with shadows: how visible it is (blended, on shadow, visible,
// illuminated, teleporting) with the darkening of its model that goes with it; the aiming
// stance of the shadow powers (a ray along the gameplay camera's view finds a surface, the
// surface is checked as a shadow or teleport target and a landing point is searched beside it,
// the reticle spins and the aim light marks the spot); growing a shadow volume at the target;
// the flight of the teleport; and the visibility while blended into a wall.
//
// The component's enabled flag says whether the reticle shows.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "core/entity/Component.h"
#include "platform/math/Matrix.h"

class LightComponent;
class ShadowComponent;
class TransformComponent;

class ShadowActionsComponent : public Component {
public:
    static constexpr const char* typeName = "ShadowActionsComponent";
    const char* getTypeName() const override { return typeName; }

    enum Visibility { Blended = 0, OnShadow = 1, Visible = 2, Illuminated = 3, Teleporting = 4 };
    // The player's feet, where the lights and the volumes are asked: this far below its position.
    static constexpr float feetBelowPosition = 0.6f;
    // A surface is a floor when its normal's y is above this (no steeper than about 37 degrees):
    // a teleport onto it lands the player standing on it, and the moon's light baked for a player
    // standing there is drawn on it. A steeper one is a wall.
    static constexpr float floorNormalY = 0.8f;
    // Whether a teleport onto a surface facing `normal` lands the player standing on it, a floor;
    // onto a steeper one it blends into it, a wall.
    static bool landsOnAFloor(const btVector3& normal) { return normal.dot(btVector3(0, 1, 0)) > floorNormalY; }

    // For the World's player, which must already carry its model: measures the player from its
    // mesh and makes the aim light's entity.
    explicit ShadowActionsComponent(Entity* owner);

    // No target, on shadow, not aiming, reticle hidden; a held volume is let go untouched.
    void reset() override;

    // Visibility and life from the lights and the volumes at the player's feet, and the tint
    // of the model easing toward dark or light. Nothing while teleporting.
    void updateVisibility(float dt);
    // Visibility at the wall point (blended unless a light reaches it); only darkens the tint.
    void updateWallVisibility(float dt);
    bool isInShadow() const { return visibility == Blended || visibility == OnShadow; }
    bool isStandingOnShadow() const { return visibility == OnShadow; }

    // The close camera framing, the reticle and the aim light, with no target yet.
    void enableAiming();
    // A held volume stops growing and is let go; the normal framing, reticle and light off.
    void disableAiming();
    // One step of aiming: unless frozen, a new target along the camera's view and the player
    // turned toward it; then the reticle's spin and the aim light's place.
    void updateAim(float dt, bool frozen);
    // The surface along the camera's view as target, unless it is forbidden or lit by a point
    // light, or a player landing on it as on a floor would stand there lit by one.
    void pickTarget();
    // Valid when the target is hidden from the moon (or in a volume), and so are the feet of a
    // player landing on it as on a floor, and a landing point is found.
    void validateTarget();
    // Searches a landing point (destination) beside the target; false when none is found.
    bool probeTarget();

    bool canCreateShadow() const;
    bool canSustainShadow() const;
    bool canTeleport() const;
    // A new volume at the target on the first call, then keeps the held one growing.
    void createShadow();
    void releaseShadow();

    // One step of the flight toward the destination; true on arrival (the player stands there).
    bool teleportStep();
    // Back from a wall: the normal framing, the player in the physics world, on shadow.
    void finishTeleport();
    // Whether something lies along the player's up axis below it, within 1.1 x its height.
    bool hasGroundBelow() const;

    // The reticle at the screen's centre, and the aim light's colour by the target's state.
    void drawAimReticle();
    // "player visib.: ..." for the debug overlay.
    void printVisibility(float x, float y, uint32_t colour) const;

    int visibility = OnShadow;
    TransformComponent* playerTransform = nullptr;
    float range = 10.0f;
    // A surface point accepted as target; all zero means none.
    btVector3 target{0, 0, 0};
    // The last point the aim ray hit, accepted or not.
    btVector3 aimPoint{0, 0, 0};
    btVector3 targetNormal{0, 0, 0};
    btVector3 wallPoint{0, 0, 0};
    bool targetFound = false;
    Matrix reticleMatrix;
    // Not owned: the volume belongs to the entity manager.
    ShadowComponent* heldShadow = nullptr;
    float playerHeight = 0.0f;
    float playerRadius = 0.0f;
    btVector3 destination{0, 0, 0};
    bool aiming = false;
    bool targetValid = false;
    bool arrivalEffectSpawned = false;
    // The aim light's entity and its parts, owned by the entity manager.
    Entity* aimEntity = nullptr;
    LightComponent* aimLight = nullptr;
    TransformComponent* aimTransform = nullptr;

private:
    void darken(float dt);
    void lighten(float dt);
    void moveAimLight();
};
