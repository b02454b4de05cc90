// The player's other states: the decoy, the special vision, the crow's summoning, the recharge
// and the cinematic idles of the story.
#include <algorithm>
#include <string>

#include "core/World.h"
#include "core/input/InputManager.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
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
