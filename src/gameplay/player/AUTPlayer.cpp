/*
 * Runs the player as a state machine. init() registers the states and enters idleBasic; update()
 * then runs the state's logic each frame, followed by the head's look and the footsteps.
 * changeState() first gives back what the old state holds, such as the aim, an unfinished shadow
 * or the player's absence from the physics world, so a state can be cut short from outside. The
 * constructor prepares what the states use: two hidden companion models, the hand's particles and
 * two silent footstep sounds.
 */
#include "gameplay/player/AUTPlayer.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"

// Paired by index with the handlers table: entry 6 is "idleBasic" in both. A state added or moved
// in one table must be added or moved in the other, and the size 33 also stands in the loop of
// init(). The names are compared as plain text throughout, so a misspelt one compiles.
const char* const AUTPlayer::stateNames[33] = {
    "reborn",         "idleCG",           "doorCG",         "crouchRecharge",   "recharging",
    "riseRecharge",   "idleBasic",        "idleInactive",   "walk",             "run",
    "accelerate",     "brake",            "silentMurder",   "decoy",            "leavingShadowWall",
    "crouchSVision",  "specialVision",    "riseSVision",    "summonCrow",       "idleShadow",
    "movingShadow",   "creatingShadow",   "stopCreateShadow", "accelerateTeleport", "teleporting",
    "brakeTeleport",  "falling",          "landing",        "grounding",        "dying",
    "idleKill",       "walkKill",         "blendedWall"};

namespace {

using Handler = void (AUTPlayer::*)(float);
const Handler handlers[33] = {
    &AUTPlayer::reborn,         &AUTPlayer::idleCG,           &AUTPlayer::doorCG,
    &AUTPlayer::crouchRecharge, &AUTPlayer::recharging,       &AUTPlayer::riseRecharge,
    &AUTPlayer::idleBasic,      &AUTPlayer::idleInactive,     &AUTPlayer::walk,
    &AUTPlayer::run,            &AUTPlayer::accelerate,       &AUTPlayer::brake,
    &AUTPlayer::silentMurder,   &AUTPlayer::decoy,            &AUTPlayer::leavingShadowWall,
    &AUTPlayer::crouchSVision,  &AUTPlayer::specialVision,    &AUTPlayer::riseSVision,
    &AUTPlayer::summonCrow,     &AUTPlayer::idleShadow,       &AUTPlayer::movingShadow,
    &AUTPlayer::creatingShadow, &AUTPlayer::stopCreateShadow, &AUTPlayer::accelerateTeleport,
    &AUTPlayer::teleporting,    &AUTPlayer::brakeTeleport,    &AUTPlayer::falling,
    &AUTPlayer::landing,        &AUTPlayer::grounding,        &AUTPlayer::dying,
    &AUTPlayer::idleKill,       &AUTPlayer::walkKill,         &AUTPlayer::blendedWall};

// The states in which the head follows the look target or a random point.
bool looksAround(const std::string& state) {
    // update() moves the head only in these states; a new state in which the player should look
    // around has to be added here.
    return state == "idleBasic" || state == "idleInactive" || state == "walk" || state == "run" ||
           state == "idleKill" || state == "walkKill";
}

}  // namespace

AUTPlayer::AUTPlayer(Entity* player) : LockableAutomat(player), input(InputManager::getInstance()) {
    EntityManager& entities = EntityManager::getInstance();
    playerController = new PlayerControllerComponent(player);
    entities.addComponent(playerController, player);
    shadowActions = new ShadowActionsComponent(player);
    entities.addComponent(shadowActions, player);
    inputLocked = false;
    cinematicHold = false;
    // Fetched before the companions are made, because makeCompanion() places them at this
    // transform.
    transform = entities.getComponent<TransformComponent>(player);
    animation = entities.getComponent<AnimationComponent>(player);

    ModelComponent* model = entities.getComponent<ModelComponent>(player);
    Entity* hand = EntityFactory::getInstance().createParticleEffect(Vector3(0, 0, 0), 17, model, Vector3(0, 0, 0),
                                                                     Vector3(0, 0, 0));
    hand->name = "shadows_hand";
    handParticles = entities.getComponent<ParticleEffectComponent>(hand);
    // The effect is made once and kept, but it must not emit until a state asks for it.
    if (handParticles) handParticles->stopEmitting();

    snake = makeCompanion("shadow_snake");
    stele = makeCompanion("shadow_stele");
    // Has to follow the stele's creation, since the emitters take their first position from it.
    makeFootstepEmitters();
    entities.addDestroyedEntityListener(this);
}

// Pairs with the registration in the constructor; otherwise the entity manager would go on calling
// a listener that no longer exists.
AUTPlayer::~AUTPlayer() { EntityManager::getInstance().removeDestroyedEntityListener(this); }

// Drops the pointers to an entity that is going, so that no state uses them afterwards. lookTarget
// is a component, so its owner is compared, which requires the component to be still alive when
// this is called.
void AUTPlayer::onEntityDestroyed(Entity* entity) {
    if (lookTarget && lookTarget->owner == entity) lookTarget = nullptr;
    if (killTarget == entity) killTarget = nullptr;
    if (lastVictim == entity) lastVictim = nullptr;
}

// Builds a skinned model that starts hidden at the player's position, or at the origin if the
// player has no transform. The name also serves as the key for its animation and its mesh.
Entity* AUTPlayer::makeCompanion(const char* name) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* companion = entities.createEntity();
    companion->name = name;
    companion->tag = "SNAKE";
    entities.registerName(companion);
    auto* model = new ModelComponent(companion);
    Matrix placement;
    matrixIdentity(&placement);
    auto* place = new TransformComponent(companion, placement);
    if (transform) place->setPosition(*transform->getPosition());
    entities.addComponent(model, companion);
    entities.addComponent(place, companion);
    auto* companionAnimation = new AnimationComponent(companion, name);
    entities.addComponent(companionAnimation, companion);
    // The model takes its character from the animation component, which must therefore exist by
    // now.
    model->setCharacter(companionAnimation->getCharacter());
    model->setMesh(MeshCache::getInstance().getMesh(name));
    model->flags["no_cull"] = true;
    model->flags["forward"] = true;
    auto* material = new Material;
    // Both companions wear the snake's texture.
    material->diffuse = material->currentDiffuse = TextureManager::getInstance().getTexture("hardcoded/shadow_snake");
    material->technique = "tech_fwd_skin";
    model->addMaterial(material);
    // Hidden until setModelShown() turns it on.
    model->enabled = false;
    return companion;
}

void AUTPlayer::makeFootstepEmitters() {
    SoundSystem& sound = SoundSystem::getInstance();
    const std::string id = std::to_string(owner->id);
    const btVector3 still(0, 0, 0);
    TransformComponent* steleTransform = EntityManager::getInstance().getComponent<TransformComponent>(stele);
    const btVector3 at = steleTransform ? *steleTransform->getPosition() : btVector3(0, 0, 0);
    auto emitter = [&](const std::string& name, const char* file, const char* gait) {
        // Both sounds start at volume 0, so walking and running can be made heard through their
        // volume instead of by starting a sound at each step.
        SoundInstance* record = sound.play3D(name, file, name, &at, &still, true, 0.0f, 0.0f, -1.0f, 10000.0f);
        record->fadeSpeed = 3.0f;
        record->surface = "grass";
        record->gait = gait;
        return record;
    };
    walkEmitter = emitter("steps" + id, "data/sfx/grass_walk.wav", "walk");
    runEmitter = emitter("steps2" + id, "data/sfx/grass_run.wav", "run");
    currentEmitter = walkEmitter;
}

void AUTPlayer::init() {
    // The states must be registered before setState() can enter one of them.
    for (int i = 0; i < 33; ++i) addState(stateNames[i], handlers[i]);
    // The same two calls as in changeState(), without releaseHoldings(), because there is no
    // earlier state to release anything from.
    playTransitionEffects("idleBasic");
    setState("idleBasic");
    if (animation) {
        animation->blendCycle("idle", 1.0f, 0.0f);
        pickRandomLookPoint(getState());
        animation->fadeInLookAt(5.0f);
    }
    lookScanPeriod = 0.75f;
    lookScanTimer = 0.0f;
    inactivityTime = 10.0f;
    // Zero without an animation component.
    inactiveAnimLength = animation ? animation->getAnimationDuration("idle_inactive") : 0.0f;
    idleCountdown = 10.0f;
    idleElapsed = 0.0f;
}

void AUTPlayer::update(float dt) {
    // Cleared before the state's logic runs, so that the noise of one frame does not last into the
    // next.
    if (playerController) playerController->noiseRadiusSq = 0.0f;
    Automat::update(dt);
    // Read after the automaton's update, so a state entered during this frame already decides
    // whether the head moves.
    if (looksAround(getState())) updateLookAt(dt);
    updateFootsteps();
}

void AUTPlayer::changeState(const std::string& name) {
    // Must come before setState(): releaseHoldings() compares the new name with getState(), which
    // still has to give the old state.
    releaseHoldings(name);
    playTransitionEffects(name);
    setState(name);
    // Forgets the frames already reported, so that reachedFrame() can answer for the same action
    // again in the new state.
    framesReached_.clear();
}

void AUTPlayer::reset() {
    // The player leaves the wall through its own state first, so the transition effects of
    // leavingShadowWall are played even though idleBasic replaces it at once.
    if (getState() == "blendedWall") changeState("leavingShadowWall");
    changeState("idleBasic");
}

void AUTPlayer::beginReborn() {
    // No fade time, so that no earlier pose blends into the rebirth.
    if (animation) animation->clearAllCycles(0.0f);
    changeState("reborn");
    if (animation) animation->executeAction("reborn", 0.0f, 1.0f, 1.0f, false);
}

void AUTPlayer::stopMovement() {
    if (auto* character = EntityManager::getInstance().getComponent<CharacterControllerComponent>(owner)) {
        // Bullet's controller keeps its last walk direction until it is given another, so both the
        // component's value and the controller's own are set to zero.
        character->walkDirection.setValue(0, 0, 0);
        if (character->controller) character->controller->setWalkDirection(btVector3(0, 0, 0));
    }
    setFootstepVolume(0.0f);
}

// Undoes what the old state would otherwise leave behind, judged by the pair of old and new state.
// For example, creatingShadow to stopCreateShadow keeps both the aim and the shadow, while
// creatingShadow to dying drops both. It is called before the state changes, and a state that
// takes hold of something new needs its release here.
void AUTPlayer::releaseHoldings(const std::string& newState) {
    const std::string& old = getState();
    World* world = World::getInstance();
    // The aim belongs to the aiming states; the power states' own exits let it go. (At a
    // respawn the components may have been reset first, so the old state decides as well.)
    auto aims = [](const std::string& state) {
        return state == "idleShadow" || state == "movingShadow" || state == "creatingShadow" ||
               state == "stopCreateShadow";
    };
    if (!aims(newState) && (aims(old) || (shadowActions && shadowActions->aiming))) aimOff();
    if (old == "creatingShadow" && newState != "stopCreateShadow") {
        SoundSystem::getInstance().stopSound("create_shadow", false, false);
        if (shadowActions) shadowActions->releaseShadow();
    }
    // riseSVision is the ordinary way out and is left to end the vision itself. The world's flag
    // keeps a vision that is already over from being ended again.
    if (old == "specialVision" && newState != "riseSVision" && world->specialVision) endSpecialVision();
    // Out of the physics world from the start of the flight until the arrival puts it back.
    const bool inFlight = (old == "accelerateTeleport" && newState != "teleporting") ||
                          (old == "teleporting" && newState != "brakeTeleport" && newState != "blendedWall") ||
                          old == "brakeTeleport";
    // The steps accelerateTeleport, teleporting, brakeTeleport pass without a release, but leaving
    // brakeTeleport counts whatever comes next, so an ordinary arrival ends here too. A flight cut
    // short, say from teleporting to dying, gets the same treatment: the body back in the world,
    // the player shown, the stele hidden.
    if (inFlight) {
        if (auto* character = EntityManager::getInstance().getComponent<CharacterControllerComponent>(owner))
            character->addToWorld();
        setModelShown(owner, true);
        setModelShown(stele, false);
        // Only the flight's own value is replaced; a visibility set by something else in the
        // meantime is kept.
        if (shadowActions && shadowActions->visibility == ShadowActionsComponent::Teleporting)
            shadowActions->visibility = ShadowActionsComponent::OnShadow;
    }
    // A kill cut short (a blow, a change from outside) still brings the player back into the
    // world and ends as a kill ends, its kill camera closed once.
    if (old == "silentMurder" && newState != "idleBasic") {
        returnFromKill();
        if (CameraSystem::getInstance().isKillToggleOpen()) endKill();
    }
}

// True just once for each time the action arrives at the frame, even if it stays there over
// several updates. The pair is remembered as text, such as "reborn#20", and forgotten as soon as
// the action is off that frame, so a repeated action reports again. Within one arrival a second
// call for the same pair gets false, so the answer belongs to the first caller.
bool AUTPlayer::reachedFrame(const std::string& action, int frame) {
    const std::string key = action + "#" + std::to_string(frame);
    if (!animation || !animation->isActionAtFrame(action, frame)) {
        framesReached_.erase(key);
        return false;
    }
    return framesReached_.insert(key).second;
}

// A null entity or one without a model is passed over, so callers need not check.
void AUTPlayer::setModelShown(Entity* entity, bool shown) {
    if (!entity) return;
    if (auto* model = EntityManager::getInstance().getComponent<ModelComponent>(entity)) model->enabled = shown;
}

void AUTPlayer::renderDebug() {
    if (application.device) {
        Matrix identity;
        // Reset so that the debug lines, given in world coordinates, are not moved by the
        // transform of whatever was drawn last.
        application.device->setTransform(platform::gfx::TsWorld, matrixIdentity(&identity));
    }
    // Three fifths of the width, 768 at 1280 pixels: the same column as the cinematic sequences'
    // debug line, which stands lower at 350.
    const float x = float((3 * application.width) / 5);
    const uint32_t colour = 0xFF0000FF;
    drawDebugText(x, 120.0f, colour, "player life: %.2f", double(playerController ? playerController->life : 0.0f));
    drawDebugText(x, 140.0f, colour, "player state: %s", getState().c_str());
    if (shadowActions) shadowActions->printVisibility(x, 160.0f, colour);
    if (transform) {
        // A copy, so lowering it leaves the player's transform alone: a height of 1.0 gives rays
        // drawn for 0.4.
        btVector3 feet = *transform->getPosition();
        feet.setY(feet.y() - 0.6f);
        feet.setW(0.0f);
        LightManager::getInstance().drawDirectionalLightRays(feet);
    }
}
