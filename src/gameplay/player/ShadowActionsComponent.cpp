/*
 * Judges the player's visibility from lights and shadow volumes and passes the result on to its
 * life and model tint; it also grows a volume at the target and flies the player to the
 * destination. The aiming methods supply the target, its normal and the destination, so a target
 * must be picked before createShadow and validated before teleportStep. The visibility ties the
 * parts together: canTeleport requires OnShadow, and Teleporting suspends updateVisibility until
 * finishTeleport sets OnShadow again.
 */
#include "gameplay/player/ShadowActionsComponent.h"

#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/GameplayCamera.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"

namespace {

// The aim light's colour over an accepted target.
const Vector4 aimColour(0.0125f, 0.025f, 0.0325f, 1.0f);

// Looked up on each call, unlike playerTransform, which the constructor caches.
PlayerControllerComponent* playerController() {
    Entity* player = World::getInstance()->player;
    return player ? EntityManager::getInstance().getComponent<PlayerControllerComponent>(player) : nullptr;
}

ModelComponent* playerModel() {
    Entity* player = World::getInstance()->player;
    return player ? EntityManager::getInstance().getComponent<ModelComponent>(player) : nullptr;
}

Vector3 toVector3(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

}  // namespace

// The player must already be set in the World with its transform, because playerTransform is
// fetched only here. Without a model or mesh both measurements stay 0.
ShadowActionsComponent::ShadowActionsComponent(Entity* owner) : Component(owner) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* player = World::getInstance()->player;
    playerTransform = player ? entities.getComponent<TransformComponent>(player) : nullptr;
    range = 10.0f;
    if (ModelComponent* model = playerModel())
        if (CMesh* mesh = model->getMesh()) {
            const Vector3& half = mesh->boundsHalfExtents;
            // The wider horizontal half extent serves as the radius: 0.3 by 0.4 gives 0.4.
            // playerHeight is a half extent too, enlarged by a tenth, so it reaches from the
            // centre just past the feet or head: 0.9 gives 0.99.
            playerRadius = half.x > half.z ? half.x : half.z;
            playerHeight = half.y * 1.1f;
        }
    Matrix identity;
    // The inner call also fills identity, which the aim light's transform below starts from, so
    // this line must stay ahead of it.
    matrixMultiply(&reticleMatrix, matrixScaling(&reticleMatrix, 13.0f, 13.0f, 0.0f), matrixIdentity(&identity));
    arrivalEffectSpawned = false;

    aimEntity = entities.createEntity();
    aimTransform = new TransformComponent(aimEntity, identity);
    aimLight = new LightComponent(aimEntity, LightComponent::Blob, aimColour, 1.0f);
    aimLight->setRadius(0.25f);
    entities.addComponent(aimTransform, aimEntity);
    entities.addComponent(aimLight, aimEntity);
    // The light stays dark until enableAiming turns it on.
    aimLight->enabled = false;
    reset();
}

void ShadowActionsComponent::reset() {
    target.setValue(0, 0, 0);
    aimPoint.setValue(0, 0, 0);
    targetNormal.setValue(0, 0, 0);
    destination.setValue(0, 0, 0);
    visibility = OnShadow;
    heldShadow = nullptr;
    aiming = false;
    targetValid = false;
    enabled = false;
}

// The three channels fall together and the red one decides the floor: once it is under 0.2 the
// whole tint snaps to 0.2 grey with full alpha.
void ShadowActionsComponent::darken(float dt) {
    ModelComponent* model = playerModel();
    if (!model) return;
    Vector4& tint = model->tint;
    tint.x -= dt;
    tint.y -= dt;
    tint.z -= dt;
    if (tint.x < 0.2f) tint = Vector4(0.2f, 0.2f, 0.2f, 1.0f);
}

void ShadowActionsComponent::lighten(float dt) {
    ModelComponent* model = playerModel();
    if (!model) return;
    Vector4& tint = model->tint;
    tint.x += dt;
    tint.y += dt;
    tint.z += dt;
    if (tint.x > 1.0f) tint = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
}

// The tests are ordered by priority. A point light wins over everything and drains life, even
// inside a volume; a volume comes next and hides the player from the directional light. Only a
// player that neither kind of light reaches regenerates, so standing in a volume under the
// directional light leaves life unchanged.
void ShadowActionsComponent::updateVisibility(float dt) {
    if (visibility == Teleporting || !playerTransform) return;
    btVector3 feet = *playerTransform->getPosition();
    // The position lies above the ground, so a position at y 1.0 is tested at y 0.4.
    feet.setY(feet.y() - feetBelowPosition);
    feet.setW(0.0f);
    LightManager& lights = LightManager::getInstance();
    PlayerControllerComponent* life = playerController();
    const bool lit = lights.isLitByDirectionalLight(feet);
    if (lights.isLitByPointLight(feet, 0.0f)) {
        visibility = Illuminated;
        if (life) life->drainLife();
    } else if (ShadowSystem::getInstance().isPlayerInShadow()) {
        visibility = OnShadow;
        if (life && !lit) life->regenerateLife();
    } else if (lit) {
        visibility = Visible;
    } else {
        visibility = OnShadow;
        if (life) life->regenerateLife();
    }
    if (isInShadow())
        darken(dt);
    else
        lighten(dt);
}

// Uses the same priority as updateVisibility but asks about wallPoint instead of the feet, and
// leaves life alone.
void ShadowActionsComponent::updateWallVisibility(float dt) {
    LightManager& lights = LightManager::getInstance();
    if (lights.isLitByPointLight(wallPoint, 0.0f))
        visibility = Illuminated;
    else if (ShadowSystem::getInstance().isPointInShadow(wallPoint, 0.0f))
        visibility = Blended;
    else
        visibility = lights.isLitByDirectionalLight(wallPoint) ? Visible : Blended;
    if (visibility == Blended) darken(dt);
}

// Refuses while a volume is held, so a new one needs releaseShadow first.
bool ShadowActionsComponent::canCreateShadow() const {
    PlayerControllerComponent* life = playerController();
    return targetFound && !heldShadow && life && life->canCreateShadow();
}

bool ShadowActionsComponent::canSustainShadow() const {
    PlayerControllerComponent* life = playerController();
    return life && life->canSustainShadow();
}

// The visibility must be exactly OnShadow; Blended also counts as in shadow elsewhere but does not
// allow a teleport.
bool ShadowActionsComponent::canTeleport() const {
    PlayerControllerComponent* life = playerController();
    return targetValid && life && life->canTeleport() && visibility == OnShadow;
}

// A held volume stays where it was created, even if the target has moved since; without a target
// or a held volume nothing happens.
void ShadowActionsComponent::createShadow() {
    if (targetFound && !heldShadow) {
        Entity* volume = ShadowSystem::getInstance().createShadow(toVector3(target), toVector3(targetNormal));
        heldShadow = EntityManager::getInstance().getComponent<ShadowComponent>(volume);
    } else if (heldShadow) {
        heldShadow->resumeGrowing();
    }
}

// The volume is told to stop before the pointer is dropped, as it could not be reached from here
// afterwards. It is not destroyed.
void ShadowActionsComponent::releaseShadow() {
    if (!heldShadow) return;
    heldShadow->stopGrowing();
    heldShadow = nullptr;
}

// Moves 0.5 per call, whatever the frame time. From 1.3 away the distances are 1.3, 0.8 and 0.3,
// and the last is close enough to snap. Without a transform it reports arrival at once, so the
// flight cannot hang.
bool ShadowActionsComponent::teleportStep() {
    if (!playerTransform) return true;
    btVector3 position = *playerTransform->getPosition();
    position.setW(0.0f);
    const float d2 = (destination - position).length2();
    // The effect starts within about 0.39 and arrival within about 0.32, so a step can fall
    // between the two; the flag keeps the next step from spawning it twice.
    if (d2 < 0.15f && !arrivalEffectSpawned) {
        btVector3 front;
        playerTransform->getFrontFlipX(front);
        EntityFactory::getInstance().createParticleEffect(toVector3(position + front), 11, playerModel(),
                                                          Vector3(0, 0, 0), toVector3(front));
        arrivalEffectSpawned = true;
    }
    // The snap radius of about 0.32 is more than half a step, so a step that overshoots still ends
    // inside it and the flight cannot swing back and forth. It also keeps the division below away
    // from a zero length.
    if (d2 < 0.1f) {
        playerTransform->setPosition(btVector3(destination.x(), destination.y(), destination.z()));
        arrivalEffectSpawned = false;
        return true;
    }
    const btVector3 toward = destination - position;
    playerTransform->setPosition(position + toward / toward.length() * 0.5f);
    return false;
}

void ShadowActionsComponent::finishTeleport() {
    if (CameraController3rd* controller = gameplayCameraController()) controller->setNormalFraming();
    if (Entity* player = World::getInstance()->player)
        if (auto* character = EntityManager::getInstance().getComponent<CharacterControllerComponent>(player))
            character->addToWorld();
    // Leaving Teleporting is what lets updateVisibility work again.
    visibility = OnShadow;
}

// The ray starts at the player's position: a half extent of 0.9 gives a playerHeight of 0.99 and a
// ray about 1.09 long.
bool ShadowActionsComponent::hasGroundBelow() const {
    if (!playerTransform) return false;
    const btVector3 from = *playerTransform->getPosition();
    const btVector3 up = playerTransform->getUp()->normalized();
    return PhysicsSystem::getInstance().rayTest(from, from - up * (playerHeight * 1.1f), -1);
}

void ShadowActionsComponent::printVisibility(float x, float y, uint32_t colour) const {
    static const char* const names[] = {"blended", "on shadow", "visible", "illuminated", "telep."};
    // visibility is a plain int used as an index, so it is checked first; the names must stay in
    // the order of the enum.
    if (visibility < Blended || visibility > Teleporting) return;
    drawDebugText(x, y, colour, "player visib.: %s", names[visibility]);
}
