// The silent kill: its start (the kill chosen, the player placed at the victim and both
// animations started, the sound, the kill camera, the victim's death begun) and the state that
// plays it, moving the kill camera on at each shot's frame and running the victim's death
// effects (the cry, the blood) at the first shot change.
#include <cmath>
#include <string>

#include "core/RandomNumbers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/DeathVoice.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/render/ModelComponent.h"

namespace {

constexpr int shadowsParticles = 7;
constexpr int bloodParticles = 18;
constexpr float shadowsEmitSeconds = 4.0f;

template <class T>
T* componentOf(Entity* entity) {
    return entity ? EntityManager::getInstance().getComponent<T>(entity) : nullptr;
}

// The victim's part of the kill: plain while calm or fallen, with the sword while alerted.
void startVictimAnimation(AnimationComponent* body, int alertState, const std::string& kill) {
    switch (alertState) {
    case EnemyDataComponent::Calm:
    case EnemyDataComponent::Fallen: body->executeAction(kill, 0.5f, 0.0f, 1.0f, true); break;
    case EnemyDataComponent::Suspicious:
    case EnemyDataComponent::Searching:
    case EnemyDataComponent::Chasing: body->executeAction(kill + "_sword", 0.5f, 0.0f, 1.0f, true); break;
    default: break;
    }
}

}  // namespace

void AUTPlayer::performKill() {
    Entity* victim = killTarget;
    auto* victimPlace = componentOf<TransformComponent>(victim);
    if (!animation || !transform || !victimPlace) return;
    auto* victimData = componentOf<EnemyDataComponent>(victim);
    auto* victimBody = componentOf<AnimationComponent>(victim);
    const btVector3 at = *victimPlace->getPosition();

    animation->fadeOutLookAt(0.5f);
    const KillKind kind = animation->chooseKill(*transform->getPosition(), at);
    const std::string kill = animation->getKillName();
    animation->executeAction(kill, 0.5f, 0.5f, 1.0f, false);
    if (shadowActions) shadowActions->visibility = ShadowActionsComponent::Blended;
    animation->alignForKill(kill, victimPlace);

    if (auto* character = componentOf<CharacterControllerComponent>(victim)) character->removeFromWorld();
    if (victimBody) {
        victimBody->fadeOutAllActions(0.0f);
        startVictimAnimation(victimBody, victimData ? victimData->alertState : EnemyDataComponent::Calm, kill);
        victimBody->fadeOutLookAt(0.5f);
        victimBody->setKillName(kill);
    }
    const std::string sound = "data/sfx/" + kill + ".ogg";

    SoundSystem& sounds = SoundSystem::getInstance();
    if (kind == KillShadow) {
        // The snake rises out of the victim's shadow; the shadows that swallow it are seen by
        // every guard that witnesses the murder.
        if (auto* snakeBody = componentOf<AnimationComponent>(snake)) {
            snakeBody->copyTransformFrom(victimPlace);
            snakeBody->executeAction(kill, 0.0f, 0.0f, 1.0f, false);
        }
        setModelShown(snake, true);
        Entity* shadows = EntityFactory::getInstance().createParticleEffect(
            Vector3(at.x(), at.y() - 0.5f, at.z()), shadowsParticles, nullptr, Vector3(0, 0, 0), Vector3(0, 0, 0));
        if (shadows) {
            shadows->name = "murder_shadows";
            if (auto* effect = componentOf<ParticleEffectComponent>(shadows)) effect->duration = shadowsEmitSeconds;
        }
        BTSystem::getInstance().murderFlag = true;
    } else if (kind == KillPanic) {
        victimPlace->rotateY(float(M_PI));
        if (sounds.findSoundInstance("panic")) sounds.stopSound("panic", false, false);
    }
    sounds.play2D("player_" + sound, sound, "player_" + sound, 1.0f, 1.0f, false);
    World::getInstance()->toggleKillCamera();
    if (victimData) victimData->onKilled();
    if (auto* character = componentOf<CharacterControllerComponent>(owner)) character->removeFromWorld();
}

void AUTPlayer::silentMurder(float dt) {
    shadowActions->updateVisibility(dt);
    isMoving(dt, true, true, false);
    const std::string kill = animation->getKillName();
    CameraSystem& cameras = CameraSystem::getInstance();
    // A frame lasts two updates: each shot changes once, and the death effects run once.
    if (reachedFrame(kill, cameras.getCurrentKillShotFrame())) {
        cameras.nextKillCameraShot();
        if (killTarget && killTarget != lastVictim) runDeathEffects(kill);
    }
    if (!animation->isActionOn(kill)) changeState("idleBasic");
}

void AUTPlayer::runDeathEffects(const std::string& kill) {
    lastVictim = killTarget;
    if (auto* data = componentOf<EnemyDataComponent>(killTarget)) {
        data->suspicion = 0.0f;
        data->searching = false;
        data->setAlertState(EnemyDataComponent::Calm);
    }
    // The kill from above stays out of the world until the state ends.
    if (killKind == 0 || killKind == 4)
        if (auto* character = componentOf<CharacterControllerComponent>(owner)) character->addToWorld();
    auto* victim = componentOf<TransformComponent>(killTarget);
    if (!victim || kill == "kill_shadow") return;
    btVector3 dir;
    victim->getFrontFlipX(dir);
    const btVector3 at = *victim->getPosition();
    const std::string voice = deathVoiceFile(randomFloat(1.0f, 10.0f));
    float bloodHeight;
    if (kill == "kill" || kill == "kill3")
        bloodHeight = 0.25f;
    else if (kill == "kill2" || kill == "kill_shadow2")
        bloodHeight = 0.75f;
    else
        return;
    const btVector3 still(0, 0, 0);
    SoundSystem::getInstance().play3D(kill, voice, kill, &at, &still, false, 1.0f, 1.0f, -1.0f, 10000.0f);
    EntityFactory::getInstance().createParticleEffect(Vector3(at.x(), at.y() + bloodHeight, at.z()), bloodParticles,
                                                      nullptr, Vector3(0, 0, 0), Vector3(dir.x(), dir.y(), dir.z()));
}
