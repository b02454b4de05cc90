// The player's footsteps: two looping emitters that follow the player, one sounding and one
// ready. When the ground under the player or the gait changes, the ready emitter starts the
// file of the new ground and gait at the sounding one's loudness and takes over, while the
// other fades out. The movement states set how loud the sounding one is.
#include "core/entity/TransformComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/player/AUTPlayer.h"

namespace {

bool isKnownGround(const std::string& ground) {
    for (const char* known : {"grass", "gravel", "outside", "stone", "wood", "picon"})
        if (ground == known) return true;
    return false;
}

}  // namespace

void AUTPlayer::updateFootsteps() {
    if (!transform || !currentEmitter || !walkEmitter || !runEmitter) return;
    SoundSystem& sound = SoundSystem::getInstance();
    const btVector3 at = *transform->getPosition();
    sound.setInstancePosition(walkEmitter, at);
    sound.setInstancePosition(runEmitter, at);

    const std::string ground = sound.getFootstepSound(transform);
    if (ground.empty() || ground == "NULL") return;
    const std::string gait = getState() == "run" ? "run" : "walk";
    if (currentEmitter->surface == ground && currentEmitter->gait == gait) return;

    SoundInstance* next = currentEmitter == walkEmitter ? runEmitter : walkEmitter;
    next->surface = ground;
    next->gait = gait;
    // An unknown ground starts nothing: the steps fall silent until a known one is reached.
    if (isKnownGround(ground)) {
        const std::string file = "data/sfx/" + ground + "_" + gait + (ground == "stone" ? ".ogg" : ".wav");
        const btVector3 still(0, 0, 0);
        const float volume = currentEmitter->volume, target = currentEmitter->targetVolume;
        sound.play3D(next->name, file, next->name, &at, &still, true, volume, target, -1.0f, 10000.0f);
    }
    sound.stopSound(currentEmitter->name, false, false);
    currentEmitter = next;
}

void AUTPlayer::setFootstepVolume(float volume) {
    if (currentEmitter) currentEmitter->targetVolume = volume;
}
