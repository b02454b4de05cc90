/*
 * Prepares the level's player and stops the program when it cannot be played. The two require
 * functions are meant to run before the player's body is made, setUpPlayer() once its controller
 * exists, and addRespawnPoint() after that, because it finds the player through the World, where
 * setUpPlayer() puts it. Each require function writes a debugger line with the details before the
 * message box.
 */
#include "core/scene/PlayerSetUp.h"

#include "core/DebugOutput.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/scene/LevelDamage.h"
#include "core/scene/SceneTextParsing.h"
#include "core/scene/TSceneManager.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/render/ModelComponent.h"

void setUpPlayer(Entity* player) {
    EntityManager& entities = EntityManager::getInstance();
    World::getInstance()->setPlayer(player);
    entities.addComponent(new AutomatComponent(player), player);
    auto* model = entities.getComponent<ModelComponent>(player);
    Entity* shadows = EntityFactory::getInstance().createParticleEffect(Vector3(0, 0, 0), 4, model, Vector3(0, 0, 0),
                                                                        Vector3(0, 0, 0));
    shadows->name = "ShadeHost";
    // The effect is created at the origin and then parented to the player's transform, so it sits
    // on the player and moves with it.
    if (auto* transform = entities.getComponent<TransformComponent>(shadows))
        transform->setParent(entities.getComponent<TransformComponent>(player));
}

void requirePlayerCharacter(Entity* player) {
    auto* animation = EntityManager::getInstance().getComponent<AnimationComponent>(player);
    CCoreModel* character = animation ? animation->getCoreModel() : nullptr;
    if (!character) return;
    std::string failed = character->getSkeletonFailure();
    // The skeleton is asked about first, so when both are lost its file is the one named. An empty
    // text means that nothing failed.
    if (failed.empty()) failed = character->getMeshFailure(character->getName());
    if (failed.empty()) return;
    debugPrintf("Character %s: the player cannot be played without its %s; the program ends\n",
                character->getName().c_str(), character->hasSkeleton() ? "body mesh" : "skeleton");
    const std::string message = "No se ha encontrado el archivo " + failed + " o bien contiene errores";
    fatalError(message.c_str());
}

void requirePlayerPlacement(Entity* player) {
    // The scene manager kept this place from when the "transform" was refused. The reader may have
    // moved on since, so the report uses the kept place and not the current one.
    const std::string place = TSceneManager::getInstance()->refusedPlacementOf(player);
    if (place.empty()) return;
    reportLevelDamageAt(place, "transform",
                        "the player \"" + player->name + "\" has no placement to start from; the program ends");
    const std::string message = "No se ha encontrado el archivo " + place + " o bien contiene errores";
    fatalError(message.c_str());
}

void addRespawnPoint(const std::map<std::string, std::string>& attributes) {
    Entity* player = World::getInstance()->player;
    auto* controller = player ? EntityManager::getInstance().getComponent<PlayerControllerComponent>(player) : nullptr;
    // The point is stored in the player's controller component, so the element is dropped while
    // either the player or that component is absent.
    if (!controller) return;
    auto id = attributes.find("id");
    auto transform = attributes.find("transform");
    Matrix placement;
    // A refused placement (a number that is not finite) adds no point.
    if (parseMatrix(transform != attributes.end() ? transform->second : std::string(), placement) < 0) return;
    // The placement is converted to the transform's layout first; a point without an id is added
    // under an empty name.
    controller->addNamedPoint(id != attributes.end() ? id->second.c_str() : "", placementToTransformLayout(placement));
}
