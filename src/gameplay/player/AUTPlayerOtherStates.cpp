// The player's other states: the decoy, the special vision, the crow's summoning, the recharge
// and the cinematic idles of the story, and the kill's shots and death effects.
#include <algorithm>
#include <string>

#include "core/RandomNumbers.h"
#include "core/World.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/DeathVoice.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"

namespace {

constexpr int visionAction = 6;
// Squared radius within which the guards hear a decoy.
constexpr float decoyNoiseRadiusSq = 144.0f;

}  // namespace

void AUTPlayer::decoy(float dt) {
    shadowActions->updateVisibility(dt);
    playerController->noiseRadiusSq = decoyNoiseRadiusSq;
    if (isMoving(dt, true, false, true))
        changeState(lookTarget ? "walkKill" : "walk");
    else
        changeState(lookTarget ? "idleKill" : "idleBasic");
}

void AUTPlayer::crouchSVision(float dt) {
    shadowActions->updateVisibility(dt);
    if (animation->releaseAction("vision")) changeState("specialVision");
}

void AUTPlayer::specialVision(float dt) {
    shadowActions->updateVisibility(dt);
    if (!input->isDown(visionAction) || !shadowActions->isInShadow()) changeState("riseSVision");
}

void AUTPlayer::riseSVision(float dt) {
    shadowActions->updateVisibility(dt);
    if (!animation->isActionOn("stop_vision")) changeState("idleBasic");
}

void AUTPlayer::summonCrow(float dt) {
    shadowActions->updateVisibility(dt);
    if (!animation->isActionOn("summon")) changeState("idleBasic");
    // Frame 25 lasts two updates; the crow comes once.
    if (reachedFrame("summon", 25)) World::getInstance()->summonCrow();
}

// The recharge moves on at its frames, or as soon as its animation is no longer playing, so
// that it always ends.
void AUTPlayer::crouchRecharge(float dt) {
    if (reachedFrame("recharge", 62) || !animation->isActionOn("recharge")) changeState("recharging");
}

void AUTPlayer::recharging(float dt) {
    playerController->changeLife(1.0f);
    if (animation->isActionAtFrame("recharge", 112) || !animation->isActionOn("recharge")) changeState("riseRecharge");
}

// The rest of the recharge plays on over the cinematic idle.
void AUTPlayer::riseRecharge(float dt) { changeState("idleCG"); }

void AUTPlayer::idleCG(float dt) {
    if (!cinematicHold) changeState("idleBasic");
}

// The door sequence ends by loading another level.
void AUTPlayer::doorCG(float dt) {}

void AUTPlayer::silentMurder(float dt) {
    shadowActions->updateVisibility(dt);
    isMoving(dt, true, true, false);
    const std::string kill = animation->getKillName();
    CameraSystem& cameras = CameraSystem::getInstance();
    const int shotFrame = cameras.getCurrentKillShotFrame();
    if (reachedFrame(kill, shotFrame)) {
        cameras.nextKillCameraShot();
        if (killTarget && killTarget != lastVictim) {
            lastVictim = killTarget;
            EntityManager& entities = EntityManager::getInstance();
            if (killKind == 0 || killKind == 4)
                if (auto* character = entities.getComponent<CharacterControllerComponent>(owner)) character->addToWorld();
            auto* victim = entities.getComponent<TransformComponent>(killTarget);
            if (victim && kill != "kill_shadow") {
                btVector3 dir;
                victim->getFrontFlipX(dir);
                const btVector3 at = *victim->getPosition();
                float bloodHeight = -1.0f;
                if (kill == "kill" || kill == "kill3") bloodHeight = 0.25f;
                if (kill == "kill2" || kill == "kill_shadow2") bloodHeight = 0.75f;
                if (bloodHeight > 0.0f) {
                    const btVector3 still(0, 0, 0);
                    SoundSystem::getInstance().play3D(kill, deathVoiceFile(randomFloat(1.0f, 10.0f)), kill, &at, &still,
                                                      false, 1.0f, 1.0f, -1.0f, 10000.0f);
                    EntityFactory::getInstance().createParticleEffect(Vector3(at.x(), at.y() + bloodHeight, at.z()), 18,
                                                                      nullptr, Vector3(0, 0, 0),
                                                                      Vector3(dir.x(), dir.y(), dir.z()));
                }
            }
        }
    }
    if (!animation->isActionOn(kill)) changeState("idleBasic");
}
