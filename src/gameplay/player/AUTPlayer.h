#pragma once
// The player character's automaton: 33 named states whose handlers run once per World update,
// the per-update work they share (the noise reset, the head's look-at, the footsteps), and the
// state change that plays the transition effects of each (old, new) pair (animations, sounds,
// camera) before the new name is set. Every change of the player's state goes through
// changeState; a change forced from outside (the cinematic lock, a respawn, a guard's blow)
// first lets go of what the state it leaves still holds: the aim, a growing volume and its
// sound, the special vision, the player's place out of the physics world.
//
// Built by AutomatComponent for the World's player, which must already carry its transform,
// model, animation and character controller. The player's two gameplay components, the hand
// effect and the companions "shadow_snake" and "shadow_stele" are made here and belong to the
// entity manager.
#include <btBulletDynamicsCommon.h>

#include <set>
#include <string>

#include "core/entity/EntityManager.h"
#include "gameplay/player/LockableAutomat.h"

class AnimationComponent;
class InputManager;
class ParticleEffectComponent;
class PlayerControllerComponent;
class ShadowActionsComponent;
class SoundInstance;
class TransformComponent;

class AUTPlayer : public LockableAutomat, private EntityManager::DestroyedEntityListener {
public:
    // The states in the order they are registered.
    static const char* const stateNames[33];

    explicit AUTPlayer(Entity* player);
    ~AUTPlayer() override;

    void init() override;
    // Respawn: off a wall first (its leaving effects), then "idleBasic".
    void reset() override;
    void update(float dt) override;
    void renderDebug() override;

    void changeState(const std::string& name) override;
    void stopMovement() override;
    // The effects of the change from the current state to newState.
    void playTransitionEffects(const std::string& newState);
    // The first cinematic's birth: "reborn" with its animation from the start.
    void beginReborn();

    // The state handlers, one per state, named like it.
    void reborn(float dt);
    void idleCG(float dt);
    void doorCG(float dt);
    void crouchRecharge(float dt);
    void recharging(float dt);
    void riseRecharge(float dt);
    void idleBasic(float dt);
    void idleInactive(float dt);
    void walk(float dt);
    void run(float dt);
    void accelerate(float dt);
    void brake(float dt);
    void silentMurder(float dt);
    void decoy(float dt);
    void leavingShadowWall(float dt);
    void crouchSVision(float dt);
    void specialVision(float dt);
    void riseSVision(float dt);
    void summonCrow(float dt);
    void idleShadow(float dt);
    void movingShadow(float dt);
    void creatingShadow(float dt);
    void stopCreateShadow(float dt);
    void accelerateTeleport(float dt);
    void teleporting(float dt);
    void brakeTeleport(float dt);
    void falling(float dt);
    void landing(float dt);
    void grounding(float dt);
    void dying(float dt);
    void idleKill(float dt);
    void walkKill(float dt);
    void blendedWall(float dt);

    // Head and eyes: toward the look target, or toward a random point ahead renewed now and then.
    void updateLookAt(float dt);
    void updateLookTarget(float dt);
    void pickRandomLookPoint(const std::string& state);
    void updateFootsteps();

    // The kill target tests: on success the guard becomes the kill target with the test's kind
    // (0 from behind, 4 on a fallen guard, 2 from above); otherwise both stay as they were.
    bool findBackstabTarget();
    bool findFallenKillTarget();
    bool findAirKillTarget();
    // The start of the kill on the kill target, run by the change into "silentMurder".
    void performKill();

    InputManager* input;
    bool cinematicHold = false;
    SoundInstance* walkEmitter = nullptr;
    SoundInstance* runEmitter = nullptr;
    SoundInstance* currentEmitter = nullptr;
    Entity* stele = nullptr;
    Entity* snake = nullptr;
    PlayerControllerComponent* playerController = nullptr;
    TransformComponent* transform = nullptr;
    ShadowActionsComponent* shadowActions = nullptr;
    AnimationComponent* animation = nullptr;
    bool floorTarget = true;
    float backstabRange = 2.5f;
    float fallenRange = 3.5f;
    Entity* killTarget = nullptr;
    int killKind = 0;
    float inactivityTime = 10.0f;
    float inactiveAnimLength = 0.0f;
    float idleElapsed = 0.0f;
    float idleCountdown = 10.0f;
    ParticleEffectComponent* handParticles = nullptr;
    TransformComponent* lookTarget = nullptr;
    btVector3 randomLookPoint{0, 0, 0};
    float lastLookPointTime = 0.0f;
    float lookScanTimer = 0.0f;
    float lookScanPeriod = 0.75f;
    std::string decoyMarker;
    Entity* lastVictim = nullptr;

    // One step of a transition's effects; the tables of them are in AUTPlayerTransitions.cpp.
    struct Effect;
    // The steps of some transitions that are more than animation changes.
    void startRecharge();
    void startSpecialVision();
    void endSpecialVision();
    void hideForFlight();
    void arriveOnFloor();
    void endArrival();
    void leaveWall();
    void returnFromKill();
    void endKill();
    void enterDoor();

private:
    // The walk and the walk toward a look target: they differ in the state a stop goes to, and
    // each hands over to the other when the look target comes or goes.
    void walkLooking(float dt, bool atTarget);
    // A guard that goes takes the player's look and kill targets with it.
    void onEntityDestroyed(Entity* entity) override;
    void applyEffect(const Effect& effect, const std::string& newState);
    // What the state being left still holds and the new state does not take over.
    void releaseHoldings(const std::string& newState);
    // True in the first update in which the action stands at the frame, and not again until
    // it has left that frame: a frame lasts two updates.
    bool reachedFrame(const std::string& action, int frame);
    Entity* makeCompanion(const char* name);
    // The first enabled guard, in map order, that passes the test becomes the kill target.
    template <class Test>
    bool findKillTarget(int kind, Test passes);
    // The victim's cry and blood, its senses calmed, the player back in the world.
    void runDeathEffects(const std::string& kill);
    // Action 1: a fallen guard first, then one from behind; true when the kill starts.
    bool tryKill();
    void makeFootstepEmitters();

    // The powers of the idles and the decoy's release at frame 15.
    void handlePowers();
    void spawnDecoy();
    // The aiming stance's powers: a shadow at the target, then a teleport to it.
    void useShadowPower();
    void aimOn();
    void aimOff();
    void playFailure();
    // The speed ratio of the locomotion: 1 at full run.
    float speedRatio() const;
    void setZoom(float t);
    void setFootstepVolume(float volume);
    bool isMoving(float dt, bool turn, bool allowRun, bool readInput);
    void setModelShown(Entity* entity, bool shown);


    std::set<std::string> framesReached_;
};
