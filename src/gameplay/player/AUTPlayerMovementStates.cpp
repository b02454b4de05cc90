// The player's movement states: the three idles with the powers they share, walking, the run
// (accelerate, run, brake), the fall after a wall, dying and the birth.
#include "core/World.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/sound/SoundInstance.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/AwarenessCompass.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/GameplayCamera.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/PlayerLocomotion.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/render/ModelComponent.h"

namespace {

// Input actions of the player.
constexpr int killAction = 1, aimAction = 2, decoyAction = 3, visionAction = 6, crowAction = 7;
// Squared distance to the ground below at which a fall lands.
constexpr float landingDistanceSq = 2.0f;

}  // namespace

// Steps the shared locomotion as well as answering whether the player moves, so states call it
// even where they ignore the result. With readInput false the step runs without the player's
// input.
bool AUTPlayer::isMoving(float dt, bool turn, bool allowRun, bool readInput) {
    return PlayerLocomotion::getInstance().update(dt, turn, allowRun, readInput);
}

// Current speed over run speed, so half the run speed gives 0.5. The run speed must not be zero.
// The states feed the result to the camera zoom and, times 0.75, to the footstep volume.
float AUTPlayer::speedRatio() const {
    const PlayerLocomotion& locomotion = PlayerLocomotion::getInstance();
    return locomotion.currentSpeed / locomotion.runSpeed;
}

void AUTPlayer::setZoom(float t) {
    if (CameraController3rd* controller = gameplayCameraController()) controller->setZoom(t);
}

// The idles and walks call this just before changing into an aiming state, so the aim is already
// on while the transition runs.
void AUTPlayer::aimOn() {
    if (shadowActions) shadowActions->enableAiming();
    if (handParticles) handParticles->startEmitting();
}

void AUTPlayer::aimOff() {
    if (shadowActions) shadowActions->disableAiming();
    // The hand's shadows come only while aiming.
    if (handParticles) handParticles->stopEmitting();
}

// Tests the presses in a fixed order (kill, decoy, vision, crow) and acts on one at most per
// update. The vision also needs the player to stand on shadow; without it the press falls through
// to the crow test.
void AUTPlayer::handlePowers() {
    if (input->wasPressed(killAction)) {
        // Without a target the kill does nothing, and neither does anything else this update.
        tryKill();
    } else if (input->wasPressed(decoyAction)) {
        if (animation && !animation->isActionOn("decoy")) changeState("decoy");
    } else if (input->wasPressed(visionAction) && shadowActions && shadowActions->isStandingOnShadow()) {
        changeState("crouchSVision");
    } else if (input->wasPressed(crowAction)) {
        changeState("summonCrow");
    }
    // Runs even when a press has just changed the state, because the decoy's frame has to be
    // looked for in every update in which its action plays.
    spawnDecoy();
}

bool AUTPlayer::tryKill() {
    // The fallen test comes first and, when it succeeds, the backstab test is skipped, so the kind
    // stays 4. Both set the kill target before the state change, which starts the kill on it.
    if (!findFallenKillTarget() && !findBackstabTarget()) return false;
    changeState("silentMurder");
    return true;
}

void AUTPlayer::spawnDecoy() {
    if (!animation || !animation->isActionOn("decoy")) return;
    // Frame 15 lasts two updates: the marker lets one decoy out.
    if (animation->isActionAtFrame("decoy", 15) && decoyMarker != "decoy") {
        decoyMarker = "decoy";
        const btVector3 at = transform ? *transform->getPosition() : btVector3(0, 0, 0);
        const btVector3 still(0, 0, 0);
        SoundSystem::getInstance().play3D("player_decoy", "data/sfx/decoy.ogg", "", &at, &still, false, 1.0f, 1.0f,
                                          -1.0f, 10000.0f);
        ModelComponent* model = EntityManager::getInstance().getComponent<ModelComponent>(owner);
        EntityFactory::getInstance().createParticleEffect(Vector3(at.x(), at.y(), at.z()), 3, model, Vector3(0, 0, 0),
                                                          Vector3(0, 0, 0));
    } else {
        // The second update at frame 15 finds the marker set and lands here, which empties it for
        // the next decoy. This relies on the frame lasting no more than two updates: a third would
        // find the marker empty and release another.
        decoyMarker.clear();
    }
}

// The tests run by priority: movement, the inactivity countdown, aiming, a look target, then the
// powers. Each change returns at once, so one update makes one change at most. While input is
// locked neither the locomotion nor the countdown advances.
void AUTPlayer::idleBasic(float dt) {
    if (inputLocked) {
        if (cinematicHold) changeState("idleCG");
        return;
    }
    shadowActions->updateVisibility(dt);
    if (isMoving(dt, true, false, true)) {
        changeState(input->isRunHeld() ? "accelerate" : "walk");
        return;
    }
    idleElapsed += dt;
    if (idleElapsed >= idleCountdown) {
        // Both idles share the elapsed time and the countdown. Loading the animation's length here
        // makes "idleInactive" last that long: with a length of 4, it hands back once 4 seconds
        // have added up.
        idleCountdown = inactiveAnimLength;
        idleElapsed = 0.0f;
        changeState("idleInactive");
        return;
    }
    if (input->isDown(aimAction)) {
        aimOn();
        changeState("idleShadow");
        return;
    }
    if (lookTarget) {
        changeState("idleKill");
        return;
    }
    handlePowers();
}

void AUTPlayer::idleInactive(float dt) {
    if (inputLocked) {
        // Under the lock the locomotion still gets its step, without input, and its result changes
        // no state.
        isMoving(dt, true, false, false);
        return;
    }
    shadowActions->updateVisibility(dt);
    if (isMoving(dt, true, false, true)) {
        changeState(input->isRunHeld() ? "accelerate" : "walk");
        return;
    }
    idleElapsed += dt;
    if (idleElapsed >= idleCountdown) {
        // The entry into "idleBasic" draws the next countdown.
        idleCountdown = -1.0f;
        changeState("idleBasic");
        return;
    }
    if (input->isDown(aimAction)) {
        aimOn();
        changeState("idleShadow");
    } else if (lookTarget) {
        changeState("idleKill");
    } else {
        handlePowers();
    }
}

// The idle while there is a look target. It leaves the inactivity time untouched, so
// "idleInactive" is not entered from here, and losing the target leads back to "idleBasic".
void AUTPlayer::idleKill(float dt) {
    if (inputLocked) {
        isMoving(dt, true, false, false);
        return;
    }
    shadowActions->updateVisibility(dt);
    if (isMoving(dt, true, false, true)) {
        changeState(input->isRunHeld() ? "accelerate" : "walkKill");
        return;
    }
    if (input->isDown(aimAction)) {
        aimOn();
        changeState("idleShadow");
    } else if (!lookTarget) {
        changeState("idleBasic");
    } else {
        handlePowers();
    }
}

void AUTPlayer::walk(float dt) { walkLooking(dt, false); }

void AUTPlayer::walkKill(float dt) { walkLooking(dt, true); }

// One body for both walks; atTarget tells which one is running and so picks the idle to stop in
// and the walk to switch to. Holding run is tested before the powers, so a kill or decoy pressed
// in that update is not acted on.
void AUTPlayer::walkLooking(float dt, bool atTarget) {
    if (inputLocked || !isMoving(dt, true, true, true)) {
        changeState(atTarget ? "idleKill" : "idleBasic");
        return;
    }
    // Sets the loudness the steps move toward: 0.75 at full run, 0.375 at half that speed.
    setFootstepVolume(speedRatio() * 0.75f);
    setZoom(speedRatio());
    shadowActions->updateVisibility(dt);
    if (input->isRunHeld()) {
        changeState("accelerate");
        return;
    }
    if (input->wasPressed(killAction)) {
        tryKill();
    } else if (input->wasPressed(decoyAction) && !animation->isActionOn("decoy")) {
        changeState("decoy");
    } else if (input->isDown(aimAction)) {
        aimOn();
        changeState("movingShadow");
    } else if ((lookTarget != nullptr) != atTarget) {
        // A look target found or lost switches between the two walks.
        changeState(atTarget ? "walk" : "walkKill");
    }
    // The decoy's action can still be playing while the player walks, so its release frame is
    // watched for here too.
    spawnDecoy();
}

void AUTPlayer::accelerate(float dt) {
    if (inputLocked) {
        changeState("brake");
        return;
    }
    setFootstepVolume(speedRatio() * 0.75f);
    setZoom(speedRatio());
    shadowActions->updateVisibility(dt);
    // The locomotion is tested first so that it steps even in the update in which run is let go.
    // Stopping and letting go of run both end in "brake".
    if (isMoving(dt, true, true, true) && input->isRunHeld()) {
        // The run begins once the start of it has played to its end.
        if (animation->releaseAction("accelerate")) changeState("run");
        return;
    }
    changeState("brake");
}

// No power, aim or look target is tested here; the player has to brake back to a walk before any
// of them can start.
void AUTPlayer::run(float dt) {
    if (inputLocked) {
        changeState("brake");
        return;
    }
    if (!isMoving(dt, true, true, true) || !input->isRunHeld()) {
        changeState("brake");
        return;
    }
    setFootstepVolume(speedRatio() * 0.75f);
    setZoom(speedRatio());
    shadowActions->updateVisibility(dt);
}

void AUTPlayer::brake(float dt) {
    if (inputLocked) {
        changeState("idleBasic");
        return;
    }
    setZoom(speedRatio());
    shadowActions->updateVisibility(dt);
    if (isMoving(dt, true, true, true) && animation->isActionOn("brake")) {
        if (isMoving(dt, true, true, true) && input->isRunHeld()) changeState("accelerate");
        return;
    }
    // Reached when the brake's action has ended or the player has stopped. If stopped, "walk"
    // passes on to an idle in its own next update, so no separate test is needed here.
    changeState("walk");
}

// Casts a ray straight down from the player each update and lands once the ground is near. With
// nothing hit above a height of -1000, the state simply goes on.
void AUTPlayer::falling(float dt) {
    shadowActions->updateVisibility(dt);
    isMoving(dt, true, false, true);
    if (!transform) return;
    const btVector3 from = *transform->getPosition();
    const btVector3 to(from.x(), -1000.0f, from.z());
    btCollisionWorld::ClosestRayResultCallback closest(from, to);
    closest.m_collisionFilterGroup = PhysicsSystem::rayGroup;
    closest.m_collisionFilterMask = -1;
    PhysicsSystem::getInstance().getWorld()->rayTest(from, to, closest);
    if (!closest.hasHit()) return;
    // Set after the visibility update, so it overrides what that left in this update as long as
    // there is ground below.
    shadowActions->visibility = ShadowActionsComponent::OnShadow;
    // Compares squared lengths, so the limit of 2 is a height of about 1.41: at 1.5 above the
    // ground the square is 2.25 and the fall goes on, at 1.4 it is 1.96 and the landing starts.
    if ((closest.m_hitPointWorld - from).length2() < landingDistanceSq) changeState("landing");
}

// Waits for the shadow actions to report ground below; unlike the fall and the grounding, it does
// not step the locomotion.
void AUTPlayer::landing(float dt) {
    shadowActions->updateVisibility(dt);
    if (shadowActions->hasGroundBelow()) changeState("grounding");
}

// Holds the player, with turning, running and input all off, until the "land" action is over.
void AUTPlayer::grounding(float dt) {
    shadowActions->updateVisibility(dt);
    isMoving(dt, false, false, false);
    if (!animation->isActionOn("land")) changeState("idleBasic");
}

void AUTPlayer::dying(float dt) {
    // Repeated in every update of the state, as is the silencing of the emitters, so neither
    // movement nor footsteps can resume while the death plays.
    stopMovement();
    for (SoundInstance* emitter : {currentEmitter, walkEmitter, runEmitter})
        if (emitter) emitter->targetVolume = 0.0f;
    // Once the fall has played out the next update respawns the player, and the awareness
    // compass vanishes at once.
    if (animation->releaseAction("dying")) {
        World::getInstance()->respawnRequested = true;
        AwarenessCompass::getInstance().hide();
    }
}

void AUTPlayer::reborn(float dt) {
    isMoving(dt, true, false, false);
    shadowActions->visibility = ShadowActionsComponent::OnShadow;
    shadowActions->updateVisibility(dt);
    // Frame 400 lasts two updates: both return here, but only the first blends in the idle. The
    // cycle is thus already running under the birth when its action ends.
    if (animation->isActionAtFrame("reborn", 400)) {
        if (reachedFrame("reborn", 400)) animation->blendCycle("idle", 1.0f, 0.0f);
        return;
    }
    if (!animation->isActionOn("reborn")) {
        // The head takes up its look-at again only now, gradually, once the birth no longer drives
        // the body.
        animation->fadeInLookAt(5.0f);
        changeState("idleBasic");
    }
}
