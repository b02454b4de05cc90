/*
 * Carries out the commands of the level scripts, mostly by passing each on to the manager that
 * does the work. Commands that act on the player get it through playerFor, and those that take a
 * named point use namedPoint as well; both print a message and return null when there is nothing
 * to find, and the command then returns without changing anything. Scripts can therefore name
 * things a level does not have and still run on.
 */
#include "core/script/LuaHelper.h"

#include <filesystem>

#include "core/DebugOutput.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/script/FadeManager.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"

namespace {

// The level's player, or null with a message.
Entity* playerFor(const char* method) {
    Entity* player = World::getInstance()->player;
    if (!player) debugPrintf("luaMgr:%s: no player in this level; nothing done\n", method);
    return player;
}

// The player's named point, or null with a message.
const Matrix* namedPoint(Entity* player, const std::string& point) {
    auto* controller = EntityManager::getInstance().getComponent<PlayerControllerComponent>(player);
    // A player without a controller has no points, so it ends in the same message as an unknown
    // name.
    const Matrix* named = controller ? controller->getNamedPoint(point.c_str()) : nullptr;
    if (!named) debugPrintf("luaMgr: the level has no point named %s; nothing done\n", point.c_str());
    return named;
}

}  // namespace

void LuaHelper::tdc() { World::getInstance()->toggleDebugCamera(true); }

void LuaHelper::setCamDist(float distance) {
    Camera* gameplay = CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera());
    // The cast gives null for a camera with no controller or one of another kind, so both end in
    // the message below, as a missing camera does.
    auto* controller = gameplay ? dynamic_cast<CameraController3rd*>(gameplay->controller) : nullptr;
    if (!controller) {
        debugPrintf("luaMgr:setCamDist: no gameplay camera in this level; nothing done\n");
        return;
    }
    controller->setDistance(distance);
}

int LuaHelper::createEnemy(float distance) {
    Entity* player = playerFor("createEnemy");
    TransformComponent* placed = player ? EntityManager::getInstance().getComponent<TransformComponent>(player) : nullptr;
    // -1 stands for no enemy made. A missing player has been reported by playerFor; a player
    // without a transform gets no message.
    if (!placed) return -1;
    // The player's placement, moved the distance along the way the player faces.
    Matrix spawn = *placed->local;
    btVector3 front;
    placed->getFrontFlipX(front);
    // spawn is a copy, so the player stays put. Only the position row changes: with a front of (0,
    // 0, 1) and a distance of 2, z grows by 2 and the enemy keeps the player's rotation. A
    // negative distance places it behind.
    spawn._41 += front.x() * distance;
    spawn._42 += front.y() * distance;
    spawn._43 += front.z() * distance;
    return EntityFactory::getInstance().createEnemy(spawn)->id;
}

void LuaHelper::destroyEnemy(int id) {
    Entity* entity = EntityManager::getInstance().getEntityById(id);
    if (!entity) {
        debugPrintf("luaMgr:destroyEnemy: no entity has the id %d\n", id);
        return;
    }
    // An id can belong to any entity, the player included, so the tag is checked before the entity
    // is handed on as an enemy.
    if (entity->tag != "ENEMY") {
        debugPrintf("luaMgr:destroyEnemy: entity %d (%s) is no guard; nothing done\n", id, entity->name.c_str());
        return;
    }
    BTSystem::getInstance().disableEnemy(entity);
}

void LuaHelper::loadScene(const std::string& name) {
    // A level that is not there would end the game at the next update; here it is only reported.
    std::string path = "data/scenes/" + name + ".xml";
    // Only this local path gets forward slashes, for the file check and the message; the level is
    // requested under the name as the script gave it.
    for (char& c : path)
        if (c == '\\') c = '/';
    // Passing an error code keeps is_regular_file from throwing; a path that cannot be examined
    // counts as no file.
    std::error_code error;
    // A zero byte would cut the path short and name some other file.
    if (name.find('\0') != std::string::npos || !std::filesystem::is_regular_file(path, error)) {
        debugPrintf("luaMgr:loadScene: there is no level file %s; the level stays\n", path.c_str());
        return;
    }
    World::getInstance()->requestLevel(name);
}

void LuaHelper::t_ai() { DebugFlags::getInstance().toggleAIPaused(); }

void LuaHelper::addCamToQueue(int railId) { CameraSystem::getInstance().addCamToQueue(railId); }

void LuaHelper::r_graph() { DebugFlags::getInstance().toggleGraphDebugDraw(); }

void LuaHelper::enableEntity(const std::string& name) { EntityManager::getInstance().setActiveByName(name, true); }

void LuaHelper::disableEntity(const std::string& name) { EntityManager::getInstance().setActiveByName(name, false); }

void LuaHelper::setPlayerLife(float life) {
    Entity* player = playerFor("setPlayerLife");
    if (!player) return;
    // A script may set any life, beyond 0 to 100 as well.
    if (auto* controller = EntityManager::getInstance().getComponent<PlayerControllerComponent>(player))
        controller->life = life;
}

void LuaHelper::updatePlayerRespawn(const std::string& point) {
    Entity* player = playerFor("updatePlayerRespawn");
    // The point is looked up only when there is a player, so a level without one gives a single
    // message.
    const Matrix* named = player ? namedPoint(player, point) : nullptr;
    if (!named) return;
    // Only the initial placement changes, so the player does not move now; setPlayerPos writes the
    // current one instead.
    if (auto* transform = EntityManager::getInstance().getComponent<TransformComponent>(player))
        transform->initial = *named;
}

void LuaHelper::t_anim() { DebugFlags::getInstance().toggleAnimationPaused(); }

void LuaHelper::t_entity(const std::string& name) {
    // A name that is not found is passed over silently. Two calls in a row put the entity back as
    // it was.
    if (Entity* entity = EntityManager::getInstance().findEntityByName(name)) entity->active = !entity->active;
}

void LuaHelper::r_automat() { DebugFlags::getInstance().toggleAutomatDebugDraw(); }

void LuaHelper::r_ai() { DebugFlags::getInstance().toggleAIDebugDraw(); }

void LuaHelper::t_triggers() { DebugFlags::getInstance().toggleTriggers(); }

void LuaHelper::setPlayerPos(const std::string& point) {
    Entity* player = playerFor("setPlayerPos");
    const Matrix* named = player ? namedPoint(player, point) : nullptr;
    if (!named) return;
    EntityManager& entities = EntityManager::getInstance();
    // The player's matrix is its character's own transform: the character stands there at once.
    if (auto* transform = entities.getComponent<TransformComponent>(player)) *transform->local = *named;
}

void LuaHelper::execCineSeq(int kind) { EntityFactory::getInstance().createCinematicSequence(kind); }

void LuaHelper::playGoddessVoice(const std::string& name) {
    // The name is used twice, as the sound's own name and as the file's name within the voice
    // folder.
    SoundSystem::getInstance().play2D(name, "data/sfx/voices/goddess/" + name + ".ogg", "goddess", 1.0f, 1.0f, false);
}

std::string LuaHelper::tutorialEntityName(const std::string& sign) {
    // The sign "jump" becomes "jump_c" with a gamepad connected and "jump_k" without one. The
    // device is asked at every call, so the answer follows what is connected at that moment.
    return sign + (InputManager::getInstance()->isGamepadConnected() ? "_c" : "_k");
}

void LuaHelper::disableTutorial(std::string name) {
    // The lookup may find no such sign; fade ignores a null entity, so no check is needed here.
    FadeManager::getInstance().fade(EntityManager::getInstance().findEntityByName(tutorialEntityName(name)), false);
}

void LuaHelper::enableTutorial(std::string name) {
    // fade also makes the sign's entity active, so a sign that an earlier fade-out switched off
    // shows again.
    FadeManager::getInstance().fade(EntityManager::getInstance().findEntityByName(tutorialEntityName(name)), true);
}

void LuaHelper::enableSub(const std::string& key, float seconds) { CameraSystem::getInstance().setSubtitle(key, seconds); }
