// The characters the game makes in code: the crow, a guard and the goddess with her companion,
// and the entities of the cinematic sequences.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>

#include "core/DebugOutput.h"
#include "core/NumberText.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTGoddess.h"
#include "gameplay/cinematics/CineSeq01.h"
#include "gameplay/cinematics/CineSeq02.h"
#include "gameplay/cinematics/CineSeq03.h"
#include "gameplay/cinematics/CineSeq04.h"
#include "gameplay/cinematics/CineSeq05.h"
#include "gameplay/cinematics/CineSeq05_2.h"
#include "gameplay/cinematics/CineSeq06.h"
#include "gameplay/cinematics/CineSeq07.h"
#include "gameplay/cinematics/CineSeq08.h"
#include "gameplay/cinematics/CineSeq09.h"
#include "gameplay/cinematics/CineSeq10.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"

namespace {

// The corners of a guard's bounding box, given to the shared "xu" mesh by every guard made here.
constexpr float guardCornerA[3] = {-0.581745f, -0.00498399f, 0.507839f};
constexpr float guardCornerB[3] = {0.409982f, 1.52444f, -0.800522f};

platform::gfx::Texture* texture(const char* name) { return TextureManager::getInstance().getTexture(name); }

Entity* newEntity(const std::string& name, const char* tag, bool registered) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* entity = entities.createEntity();
    entity->name = name;
    entity->tag = tag;
    if (registered) entities.registerName(entity);
    return entity;
}

TransformComponent* addTransform(Entity* entity, const Matrix& placement) {
    auto* transform = new TransformComponent(entity, placement);
    EntityManager::getInstance().addComponent(transform, entity);
    return transform;
}

// A model that draws the character, then the animation that loads and plays it; the model is
// given the character and its mesh (converted from the character's files on first use).
ModelComponent* addCharacterModel(Entity* entity, const char* character) {
    EntityManager& entities = EntityManager::getInstance();
    auto* model = new ModelComponent(entity);
    entities.addComponent(model, entity);
    auto* animation = new AnimationComponent(entity, character);
    entities.addComponent(animation, entity);
    model->setCharacter(animation->getCharacter());
    model->setMesh(MeshCache::getInstance().getMesh(character));
    return model;
}

// A material of the technique whose diffuse texture is also the one skinned draws use.
Material* skinMaterial(const char* technique, const char* diffuse) {
    auto* material = new Material;
    material->technique = technique;
    material->diffuse = material->currentDiffuse = texture(diffuse);
    return material;
}

}  // namespace

Entity* EntityFactory::createCrow() {
    Entity* crow = newEntity("crow", "CROW", true);
    Matrix identity;
    addTransform(crow, *matrixIdentity(&identity));
    ModelComponent* model = addCharacterModel(crow, "raven");
    Material* material = skinMaterial("tech_crow", "hardcoded/raven_i");
    material->emissive = texture("hardcoded/raven_d");
    model->addMaterial(material);
    EntityManager::getInstance().addComponent(new BTComponent(crow, BTComponent::Crow), crow);
    return crow;
}

Entity* EntityFactory::createEnemy(const Matrix& spawn) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* guard = entities.createEntity();
    guard->name = "xu" + intToString(guard->id);
    guard->tag = "ENEMY";
    TransformComponent* transform = addTransform(guard, spawn);
    ModelComponent* model = addCharacterModel(guard, "xu");
    Material* material = skinMaterial("tech_skin", "xu_d_2");
    material->diffuse2 = texture("xu_d_1");
    material->diffuse3 = texture("xu_d_0");
    material->normalmap = texture("enemic_n");
    model->addMaterial(material);

    // The box of every "xu" model. Its extents are kept positive (corner B lies below corner A in
    // z): a negative one would shrink the box the culling tests.
    btVector3 centre, half;
    for (int i = 0; i < 3; ++i) {
        centre[i] = (guardCornerA[i] + guardCornerB[i]) / 2;
        half[i] = std::fabs(guardCornerB[i] - guardCornerA[i]) / 2;
    }
    if (CMesh* mesh = model->getMesh())
        for (int i = 0; i < 3; ++i) {
            mesh->boundsCentre[i] = centre[i];
            mesh->boundsHalfExtents[i] = half[i];
        }

    // A capsule of the box's width and height; physics moves the entity from now on.
    btKinematicCharacterController* controller = PhysicsSystem::getInstance().createCharacterController(
        transform->localAsPhysicsTransform(), centre, half, PhysicsSystem::characterGroup, -1, 0.0f);
    // Falling and stepping as the level's guards do.
    PhysicsSystem::setCharacterGravity(controller, 9.0f, 0.001f);
    entities.addComponent(new CharacterControllerComponent(guard, controller), guard);
    transform->shareStorage(controller->getGhostObject()->getWorldTransform());

    // The capsule's origin is at the guard's middle: the model is drawn half its height lower,
    // standing on the ground.
    auto* offset = new Matrix;
    matrixIdentity(offset);
    offset->_42 = -half.y();
    model->setOffsetMatrix(offset);

    auto* behaviour = new BTComponent(guard, BTComponent::Gatekeeper);
    entities.addComponent(behaviour, guard);
    // The gatekeeper keeps its post at the spawn position and looks along the spawn's front
    // (x negated).
    postGatekeeperAtSpawn(behaviour, spawn);
    return guard;
}

void EntityFactory::createGoddess() {
    EntityManager& entities = EntityManager::getInstance();
    Entity* birdForm = entities.findEntityByName("goddess_crow");
    if (!birdForm) return;
    // Raised along its own up axis, turned as it was.
    if (TransformComponent* perch = entities.getComponent<TransformComponent>(birdForm))
        perch->moveLocal(btVector3(0, 0.8f, 0));

    Entity* goddess = newEntity("goddess", "GODDESS", true);
    goddess->active = false;
    Matrix identity;
    addTransform(goddess, *matrixIdentity(&identity));
    ModelComponent* model = addCharacterModel(goddess, "goddess");
    Material* material = skinMaterial("tech_skin", "hardcoded/god_ghost_d");
    material->emissive = texture("hardcoded/god_ghost_d");
    model->addMaterial(material);

    Entity* companion = newEntity("goddess_bt", "GODDESS", true);
    auto* tree = new BTComponent(companion, BTComponent::Goddess);
    entities.addComponent(tree, companion);
    if (auto* goddessTree = static_cast<BTGoddess*>(tree->tree)) goddessTree->setEntities(birdForm, goddess);
}

void EntityFactory::createCinematicSequence(int kind) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* sequence = entities.createEntity();
    sequence->tag = "CINE_SEQ";
    BehaviourTree* tree = nullptr;
    switch (kind) {
        case 1: tree = new CineSeq01(sequence); break;
        case 2: tree = new CineSeq02(sequence); break;
        case 3: tree = new CineSeq03(sequence); break;
        case 4: tree = new CineSeq04(sequence); break;
        case 5: tree = new CineSeq05(sequence); break;
        case 52: tree = new CineSeq05_2(sequence); break;
        case 6: tree = new CineSeq06(sequence); break;
        case 7: tree = new CineSeq07(sequence); break;
        case 8: tree = new CineSeq08(sequence); break;
        case 9: tree = new CineSeq09(sequence); break;
        case 10: tree = new CineSeq10(sequence); break;
        default: return;  // the tagged entity stays without components
    }
    auto* behaviour = new BTComponent(sequence, BTComponent::NoTree);
    behaviour->replaceTree(tree);
    entities.addComponent(behaviour, sequence);
}
