// The aiming stance of ShadowActionsComponent: the target along the gameplay camera's view, its
// checks and the landing point beside it, the reticle and the aim light.
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/player/GameplayCamera.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/ShadowComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "gameplay/player/StandingFeet.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"

namespace {

// The aim light over an accepted target, and over a rejected one.
const Vector4 acceptedColour(0.0125f, 0.025f, 0.0325f, 1.0f);
const Vector4 rejectedColour(0.075f, 0.0325f, 0.0475f, 1.0f);
// Radians the reticle turns per aim step: fast while a teleport may go, slowly otherwise.
constexpr float readySpin = -0.07f;
// Both angles are added per call and not scaled by dt; 0.07 radians is about 4 degrees a step.
constexpr float idleSpin = -0.005f;
constexpr int landingAttempts = 10;

btVector3 toBullet(const Vector4& v) { return btVector3(v.x, v.y, v.z); }

}  // namespace

// Zeroing the target makes validateTarget refuse it until pickTarget has found a new one. The
// light starts at the last aim point and moves with the next aim step.
void ShadowActionsComponent::enableAiming() {
    if (CameraController3rd* controller = gameplayCameraController()) controller->setCloseFraming();
    target.setValue(0, 0, 0);
    aiming = true;
    enabled = true;
    if (aimLight) aimLight->enabled = true;
    moveAimLight();
}

// The held volume is released first, so that leaving the stance cannot leave it growing with
// nobody holding it.
void ShadowActionsComponent::disableAiming() {
    releaseShadow();
    if (CameraController3rd* controller = gameplayCameraController()) controller->setNormalFraming();
    aiming = false;
    enabled = false;
    if (aimLight) aimLight->enabled = false;
}

void ShadowActionsComponent::moveAimLight() {
    if (aimTransform) aimTransform->setPosition(btVector3(aimPoint.x(), aimPoint.y(), aimPoint.z()));
}

// While frozen, the target, its validity and the destination keep their last values; only the spin
// and the light's position are refreshed. Otherwise the target is picked before it is validated,
// since validation reads what picking stored.
void ShadowActionsComponent::updateAim(float dt, bool frozen) {
    if (!frozen) {
        pickTarget();
        if (Camera* camera = gameplayCamera())
            if (playerTransform) {
                btVector3 view = toBullet(camera->getForward());
                // Dropping the height keeps the turn about the vertical, however far the camera
                // looks up or down.
                view.setY(0.0f);
                playerTransform->turnTowardDirection(view, 10.0f * dt);
            }
        if (aiming) validateTarget();
    }
    const float angle = targetValid && canTeleport() ? readySpin : idleSpin;
    const Vector3 axis(0, 0, 1);
    Matrix spin;
    matrixMultiply(&reticleMatrix, &reticleMatrix, matrixRotationAxis(&spin, &axis, angle));
    moveAimLight();
}

// Without a camera or a physics world the previous target stays as it was. Otherwise each call
// either stores a complete target or clears it, and the closest hit alone decides: a refused
// surface is not looked through for a better one behind it.
void ShadowActionsComponent::pickTarget() {
    Camera* camera = gameplayCamera();
    btCollisionWorld* world = PhysicsSystem::getInstance().getWorld();
    if (!camera || !world) return;
    const btVector3 from = toBullet(camera->eye);
    const btVector3 to = from + toBullet(camera->getForward()).normalized() * range;
    btCollisionWorld::ClosestRayResultCallback closest(from, to);
    closest.m_collisionFilterGroup = PhysicsSystem::rayGroup;
    closest.m_collisionFilterMask = PhysicsSystem::teleportRayMask;
    world->rayTest(from, to, closest);
    // Nothing within range: the light goes out, but aimPoint keeps the last hit, so it says
    // nothing about the current view.
    if (!closest.hasHit()) {
        if (aimLight) aimLight->enabled = false;
        target.setValue(0, 0, 0);
        targetFound = false;
        return;
    }
    if (aimLight) aimLight->enabled = true;
    aimPoint = closest.m_hitPointWorld;
    aimPoint.setW(0.0f);
    // The broadphase handle can be null, and then the surface counts as not forbidden.
    const btBroadphaseProxy* entry = closest.m_collisionObject->getBroadphaseHandle();
    const bool forbidden = entry && entry->m_collisionFilterGroup == PhysicsSystem::forbiddenGroup;
    LightManager& lights = LightManager::getInstance();
    btVector3 normal = closest.m_hitNormalWorld;
    normal.setW(0.0f);
    // Landing on a floor, the player stands there: its feet must be out of the lights' reach too.
    btVector3 feet;
    // The order of the operands matters: feetStandingOn fills feet before the light test reads it.
    // On a wall, or where no standing position is found, the result is false and only the aim
    // point itself is tested.
    const bool standsLit =
        landsOnAFloor(normal) && feetStandingOn(aimPoint, normal, feet) && lights.isLitByPointLight(feet, 0.0f);
    if (!forbidden && !lights.isLitByPointLight(aimPoint, 0.0f) && !standsLit) {
        target = aimPoint;
        targetNormal = normal;
        targetFound = true;
    } else {
        target.setValue(0, 0, 0);
        targetFound = false;
    }
}

void ShadowActionsComponent::validateTarget() {
    if (target.isZero() || !targetFound) {
        targetValid = false;
        return;
    }
    ShadowSystem& shadows = ShadowSystem::getInstance();
    btVector3 feet;
    // A wall, or a floor without a standing position, passes here; on a floor with one, the feet
    // must be hidden as well as the target.
    const bool feetHidden =
        !landsOnAFloor(targetNormal) || !feetStandingOn(target, targetNormal, feet) || shadows.isHidden(feet);
    // The point tested lies 0.05 off the surface along its normal. probeTarget comes last because
    // it overwrites destination and may cast 60 rays, 6 in each of 10 attempts, so it runs only
    // for a target that is already hidden.
    targetValid = shadows.isHidden(target + targetNormal * 0.05f) && feetHidden && probeTarget();
}

// Starts one player radius off the surface and casts a ray both ways along the player's up, side
// and front axes, nudging the point away from obstacles until all six are clear. The destination
// is changed on failure too, so it means something only while targetValid is set.
bool ShadowActionsComponent::probeTarget() {
    if (!playerTransform) return false;
    destination = target + targetNormal * playerRadius;
    destination.setW(0.0f);
    // A nudge is a quarter of the reach on its axis: a radius of 0.4 gives sideways steps of 0.1.
    const float upStep = playerHeight * 0.25f, sideStep = playerRadius * 0.25f;
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    for (int attempt = 0; attempt < landingAttempts; ++attempt) {
        const btVector3 axes[3] = {playerTransform->getUp()->normalized(), playerTransform->getSide()->normalized(),
                                   playerTransform->getFront()->normalized()};
        const float reach[3] = {playerHeight, playerRadius, playerRadius};
        const float steps[3] = {upStep, sideStep, sideStep};
        // Index 0 is the ray along the axis and index 1 the one against it. A hit on one side
        // alone moves the point the other way; hits on both sides cancel out and leave that axis
        // as it is.
        bool hit[3][2];
        int hits = 0;
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const btVector3 end = destination + axes[axis] * (side == 0 ? reach[axis] : -reach[axis]);
                hit[axis][side] = physics.rayTest(destination, end, 0);
                hits += hit[axis][side];
            }
        // Blocked on every side, there is no direction left to move in, so the remaining attempts
        // are skipped.
        if (hits == 6) return false;
        if (hits == 0) return true;
        // Away from the side that is blocked, where only one side of an axis is.
        for (int axis = 0; axis < 3; ++axis)
            if (hit[axis][0] != hit[axis][1]) destination += axes[axis] * (hit[axis][0] ? -steps[axis] : steps[axis]);
    }
    return false;
}

// The image and the colour show whether the surface was accepted by pickTarget, not whether a
// teleport may go; that shows in the speed of the spin.
void ShadowActionsComponent::drawAimReticle() {
    if (!enabled) return;
    const bool accepted = !target.isZero() && targetFound;
    if (aimLight) aimLight->colour = accepted ? acceptedColour : rejectedColour;
    drawTexturedQuad(accepted ? "hardcoded/mirilla1" : "hardcoded/mirilla3", 0.0f, 0.0f, &reticleMatrix);
}
