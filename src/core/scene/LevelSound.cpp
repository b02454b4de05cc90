/*
 * Finds the text in a small table and starts the matching file as a 3D sound at the entity's
 * position. The table gives the volume to reach and the distances; the entity's id, written as
 * text, serves for both names.
 */
#include "core/scene/LevelSound.h"

#include "core/DebugOutput.h"
#include "core/NumberText.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/sound/SoundSystem.h"

namespace {

struct LevelSoundKind {
    const char* text;
    const char* file;
    float targetVolume;
    // -1 keeps the sound library's distances.
    float minDistance;
    float maxDistance;
};

const LevelSoundKind kinds[] = {
    {"fuego", "data/sfx/antorcha.wav", 0.25f, -1.0f, 10000.0f},
    {"agua", "data/sfx/water.ogg", 0.2f, 3.0f, 200.0f},
    {"grillos", "data/sfx/grillos.wav", 0.1f, 4.0f, 200.0f},
};

}  // namespace

void playLevelSound(Entity* entity, const std::string& text) {
    if (!entity) return;
    for (const LevelSoundKind& kind : kinds) {
        if (text != kind.text) continue;
        TransformComponent* transform = EntityManager::getInstance().getComponent<TransformComponent>(entity);
        btVector3* position = transform ? transform->getPosition() : nullptr;
        // Reached both without a transform and with one that gives no position, before any sound
        // is started.
        if (!position) {
            debugPrintf("sound %s of %s: the entity has no place; nothing played\n", text.c_str(), entity->name.c_str());
            return;
        }
        std::string name = intToString(entity->id);
        btVector3 still(0, 0, 0);
        // Starts at volume 0 with the table's volume as the target: "agua" goes from 0 to 0.2.
        SoundSystem::getInstance().play3D(name, kind.file, name, position, &still, true, 0.0f, kind.targetVolume,
                                          kind.minDistance, kind.maxDistance);
        return;
    }
}
