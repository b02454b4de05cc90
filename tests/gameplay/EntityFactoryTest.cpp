// The entity factory's kinds on a real device, in a folder holding the game's data: names, tags
// and registration, the components each kind gets, the guard's bounds and offset, the goddess
// beside her bird form, the cinematic sequences, the lights and effects; and the characters
// made where their files are missing.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <gtest/gtest.h>

#include <cal3d/coreanimation.h>
#include <cal3d/model.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <map>
#include <set>
#include <string>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTCrow.h"
#include "gameplay/ai/BTGoddess.h"
#include "gameplay/ai/BehaviourTree.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"
#include "core/scene/SceneTextParsing.h"
#include "support/LevelFolder.h"
#include "support/TemporaryFolder.h"

namespace {

// Runs the factory on a graphics device with a level folder in place. The entity, physics and
// light managers are singletons that outlive a test, so the fixture clears them; otherwise names,
// ids and light lists would carry over into the next one.
class EntityFactoryTest : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        folder = std::make_unique<LevelFolder>();
        entities.destroyAllEntities();
    }
    // Entities are destroyed while physics, lights and the device still exist, since their
    // components refer to objects of those systems. The folder goes last, after the device that
    // was set up before it.
    void TearDown() override {
        entities.destroyAllEntities();
        PhysicsSystem::getInstance().clear();
        LightManager::getInstance().clear();
        GraphicsTestDevice::TearDown();
        folder.reset();
    }

    // The type names of the entity's components.
    std::set<std::string> componentsOf(Entity* entity) {
        // A set is sorted and drops duplicates, so callers compare which types are present, not
        // their order or how many of each there are.
        std::set<std::string> names;
        // An entity without components has no set at all and the manager returns null; the result
        // is then empty.
        if (EntityManager::ComponentSet* set = entities.getComponentsOfEntity(entity))
            for (Component* component : *set) names.insert(component->getTypeName());
        return names;
    }
    platform::gfx::Texture* texture(const char* name) { return TextureManager::getInstance().getTexture(name); }
    template <class T>
    T* get(Entity* entity) {
        return entities.getComponent<T>(entity);
    }
    // A turn-free placement: the basis is the identity and x, y, z fill the last row.
    static Matrix at(float x, float y, float z) {
        Matrix m;
        matrixTranslation(&m, x, y, z);
        return m;
    }

    EntityManager& entities = EntityManager::getInstance();
    EntityFactory& factory = EntityFactory::getInstance();
    std::unique_ptr<LevelFolder> folder;
};

using Names = std::set<std::string>;

// x, y and z of a position row (its fourth float is not compared).
testing::AssertionResult isAt(const btVector3* p, float x, float y, float z) {
    // The pointer is tested first, so a null position ends in a failure message and not in a read
    // through it. A NaN coordinate fails as well, since its comparison is false.
    if (p && std::fabs(p->x() - x) < 1e-5f && std::fabs(p->y() - y) < 1e-5f && std::fabs(p->z() - z) < 1e-5f)
        return testing::AssertionSuccess();
    if (!p) return testing::AssertionFailure() << "no position";
    return testing::AssertionFailure() << "at (" << p->x() << ", " << p->y() << ", " << p->z() << ")";
}

// Follows one crow from its entity through model, material and tree to the particle entity made
// along with it. The crow itself can be found by name, while its particles can only be reached
// through the tree.
TEST_F(EntityFactoryTest, TheCrowIsARegisteredRavenWithItsTexturesAndTree) {
    Entity* crow = factory.createCrow();
    ASSERT_NE(crow, nullptr);
    EXPECT_EQ(crow->name, "crow");
    EXPECT_EQ(crow->tag, "CROW");
    EXPECT_TRUE(crow->active);
    EXPECT_EQ(entities.findEntityByName("crow"), crow);
    EXPECT_EQ(componentsOf(crow), (Names{"TransformComponent", "ModelComponent", "AnimationComponent", "BTComponent"}));

    auto* animation = get<AnimationComponent>(crow);
    auto* model = get<ModelComponent>(crow);
    EXPECT_EQ(animation->getModelName(), "raven");
    EXPECT_EQ(model->getCharacter(), animation->getCharacter());
    ASSERT_NE(model->getMesh(), nullptr);
    // The model must hold the very mesh the cache keeps under this name, not a second copy of it.
    EXPECT_EQ(model->getMesh(), MeshCache::getInstance().find("raven"));
    ASSERT_EQ(model->getMaterials().size(), 1u);
    const Material* material = model->getMaterials()[0];
    EXPECT_EQ(material->technique, "tech_crow");
    // These checks come before the comparisons because two missing textures would also compare
    // equal, null against null.
    ASSERT_NE(texture("hardcoded/raven_i"), nullptr);
    ASSERT_NE(texture("hardcoded/raven_d"), nullptr);
    EXPECT_EQ(material->diffuse, texture("hardcoded/raven_i"));
    EXPECT_EQ(material->currentDiffuse, material->diffuse);
    EXPECT_EQ(material->emissive, texture("hardcoded/raven_d"));
    for (auto slot : {material->diffuse2, material->diffuse3, material->mask, material->lightmap, material->normalmap,
                      material->bumpmap})
        EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(get<BTComponent>(crow)->kind, BTComponent::Crow);
    // Its tree, with the feathers on its body, which fall only once it is summoned.
    auto* tree = dynamic_cast<BTCrow*>(get<BTComponent>(crow)->tree);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->transform, get<TransformComponent>(crow));
    ASSERT_NE(tree->particles, nullptr);
    EXPECT_EQ(tree->particles->kind, 6);
    EXPECT_EQ(tree->particles->source, model);
    EXPECT_FALSE(tree->particles->emitting);
    EXPECT_EQ(tree->particles->owner->name, "crow_particles");
    EXPECT_EQ(entities.findEntityByName("crow_particles"), nullptr) << "the name is not registered";

    const Matrix* placed = get<TransformComponent>(crow)->local;
    Matrix identity;
    matrixIdentity(&identity);
    // A comparison of bytes is stricter than one of floats: even a -0.0 in place of 0.0 would
    // fail, so the matrix must be an untouched identity.
    EXPECT_EQ(0, std::memcmp(placed, &identity, sizeof identity));
}

// Two guards are made so that what they share (the mesh) can be told from what is their own (name,
// character and matrix). The rest is checked on the first one.
TEST_F(EntityFactoryTest, AGuardStandsOnAKinematicCharacterWithTheSharedGuardBounds) {
    const Matrix spawn = at(3, 0.76f, -4);
    Entity* first = factory.createEnemy(spawn);
    Entity* second = factory.createEnemy(at(-2, 0.76f, 6));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "xu" + std::to_string(first->id));
    EXPECT_EQ(second->name, "xu" + std::to_string(second->id));
    EXPECT_NE(first->name, second->name);
    EXPECT_EQ(entities.findEntityByName(first->name), nullptr) << "guards' names are not registered";
    EXPECT_EQ(entities.findEntityByName(second->name), nullptr);
    EXPECT_EQ(first->tag, "ENEMY");
    // The gatekeeper's tree gives the guard its enemy data.
    EXPECT_EQ(componentsOf(first), (Names{"TransformComponent", "ModelComponent", "AnimationComponent",
                                          "CharacterControllerComponent", "BTComponent", "EnemyDataComponent"}));
    EXPECT_EQ(get<BTComponent>(first)->kind, BTComponent::Gatekeeper);

    auto* model = get<ModelComponent>(first);
    EXPECT_EQ(get<AnimationComponent>(first)->getModelName(), "xu");
    EXPECT_EQ(model->getCharacter(), get<AnimationComponent>(first)->getCharacter());
    ASSERT_EQ(model->getMaterials().size(), 1u);
    const Material* skin = model->getMaterials()[0];
    EXPECT_EQ(skin->technique, "tech_skin");
    // Each texture must exist before the slots are compared, or a missing file would match an
    // empty slot.
    for (const char* name : {"xu_d_2", "xu_d_1", "xu_d_0", "enemic_n"}) EXPECT_NE(texture(name), nullptr) << name;
    EXPECT_EQ(skin->diffuse, texture("xu_d_2"));
    EXPECT_EQ(skin->currentDiffuse, skin->diffuse);
    EXPECT_EQ(skin->diffuse2, texture("xu_d_1"));
    EXPECT_EQ(skin->diffuse3, texture("xu_d_0"));
    EXPECT_EQ(skin->normalmap, texture("enemic_n"));
    EXPECT_EQ(skin->emissive, nullptr);

    // The corners (-0.581745, -0.00498399, 0.507839) and (0.409982, 1.52444, -0.800522), on
    // the one mesh every guard shares; the extents stay positive.
    CMesh* mesh = model->getMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(get<ModelComponent>(second)->getMesh(), mesh);
    // The centre is the mean of the two corners: for x, (-0.581745 + 0.409982) / 2 = -0.0858815.
    EXPECT_NEAR(mesh->boundsCentre.x, -0.0858815f, 1e-6f);
    EXPECT_NEAR(mesh->boundsCentre.y, 0.759728f, 1e-6f);
    EXPECT_NEAR(mesh->boundsCentre.z, -0.1463415f, 1e-6f);
    // The half extents are half the distance between the corners. In z the second corner is the
    // lower one, so a plain subtraction would give -0.6541805; the absolute value is what is
    // expected.
    EXPECT_NEAR(mesh->boundsHalfExtents.x, 0.4958635f, 1e-6f);
    EXPECT_NEAR(mesh->boundsHalfExtents.y, 0.764712f, 1e-6f);
    EXPECT_NEAR(mesh->boundsHalfExtents.z, 0.6541805f, 1e-6f);
    // Drawn half its height below the capsule's middle.
    const Matrix* offset = model->getOffsetMatrix();
    ASSERT_NE(offset, nullptr);
    Matrix lowered;
    // The offset is a pure translation. With the spawn at y 0.76 it puts the mesh's origin at 0.76
    // - 0.764712, about -0.005, which is practically the ground.
    matrixTranslation(&lowered, 0, -0.764712f, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(offset->m[r][c], lowered.m[r][c], 1e-6f) << r << "," << c;

    // The character carries the entity: its matrix is the ghost's own transform, started at the spawn.
    auto* controller = get<CharacterControllerComponent>(first);
    TransformComponent* transform = get<TransformComponent>(first);
    ASSERT_NE(controller->controller, nullptr);
    const btPairCachingGhostObject* ghost = controller->controller->getGhostObject();
    // Addresses are compared, not values: an equal copy would pass a value check but would stop
    // following the character once it moved.
    EXPECT_EQ(static_cast<const void*>(transform->local), static_cast<const void*>(&ghost->getWorldTransform()));
    EXPECT_FLOAT_EQ(ghost->getWorldTransform().getOrigin().x(), 3.0f);
    EXPECT_FLOAT_EQ(ghost->getWorldTransform().getOrigin().z(), -4.0f);
    // Bullet gives a collision object its broadphase handle when it is added to a world, so a null
    // here would mean that the character was never added.
    const btBroadphaseProxy* entry = ghost->getBroadphaseHandle();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_collisionFilterGroup, PhysicsSystem::characterGroup);
    // As a short, -1 has all bits set, so the guard's own mask excludes no group. In Bullet's
    // default filter the other object's mask must accept the guard's group too.
    EXPECT_EQ(entry->m_collisionFilterMask, short(-1));
    // The starting matrix is kept apart from the live one, which changes as the character moves.
    EXPECT_EQ(0, std::memcmp(&transform->initial, &spawn, sizeof spawn)) << "respawn puts it back at the spawn";
}

// The factory finds the bird by its registered name, raises it along its own up axis and makes two
// entities: the inactive goddess with her body, and an active companion that holds only the tree.
// This test places the bird first, as the factory needs it to be there.
TEST_F(EntityFactoryTest, TheGoddessWaitsInactiveBesideHerRaisedBirdFormAndHerTree) {
    // The bird form as a level places it: turned and tilted, so its own up is not the world's.
    Entity* bird = entities.createEntity();
    bird->name = "goddess_crow";
    // Setting the name alone does not make an entity findable; the factory's lookup needs this
    // registration.
    entities.registerName(bird);
    // 0.8 and 0.6 are an exact cosine and sine pair (0.64 + 0.36 = 1), so the rows stay of unit
    // length and the raise is not scaled.
    const float c = 0.8f, s = 0.6f;
    // Placement rows (side, up, front, position) as a level writes them; a turn about z.
    const Matrix placement(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 4, 1, -2, 1);
    auto* perch = new TransformComponent(bird, placementToTransformLayout(placement));
    entities.addComponent(perch, bird);

    factory.createGoddess();
    // The up row is (-0.6, 0.8, 0) and the raise is 0.8 along it: (4 - 0.48, 1 + 0.64, -2) =
    // (3.52, 1.64, -2). A raise along the world's up would leave x at 4.
    EXPECT_TRUE(isAt(perch->getPosition(), 4 - 0.8f * s, 1 + 0.8f * c, -2));
    Matrix turned = *perch->local;
    // The placement has +s in this cell. The transform's layout holds the rotation transposed, so
    // -s is expected, and the raise must leave it alone.
    EXPECT_NEAR(turned.m[0][1], -s, 1e-6f) << "the turn is kept";

    Entity* goddess = entities.findEntityByName("goddess");
    Entity* companion = entities.findEntityByName("goddess_bt");
    ASSERT_TRUE(goddess && companion);
    EXPECT_EQ(goddess->tag, "GODDESS");
    EXPECT_EQ(companion->tag, "GODDESS");
    EXPECT_FALSE(goddess->active);
    EXPECT_TRUE(companion->active);
    // Ids grow in the order of creation, so the goddess is made before the companion whose tree
    // refers to her.
    EXPECT_LT(goddess->id, companion->id);
    EXPECT_EQ(componentsOf(goddess), (Names{"TransformComponent", "ModelComponent", "AnimationComponent"}));
    EXPECT_EQ(componentsOf(companion), (Names{"BTComponent"}));
    EXPECT_EQ(get<BTComponent>(companion)->kind, BTComponent::Goddess);
    // Her tree knows her two forms; she hovers from the start.
    auto* tree = dynamic_cast<BTGoddess*>(get<BTComponent>(companion)->tree);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->crowFormEntity, bird);
    EXPECT_EQ(tree->crowFormTransform, perch);
    EXPECT_EQ(tree->goddessEntity, goddess);
    EXPECT_EQ(tree->goddessTransform, get<TransformComponent>(goddess));
    EXPECT_EQ(tree->placeNames, (std::deque<std::string>{"g001", "g002"}));
    // The mixer's list holds the looping animations now playing. Exactly one must be there, so
    // that nothing else is blended into her flight.
    const auto& cycles = get<AnimationComponent>(goddess)->getCharacter()->getMixer()->getAnimationCycle();
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles.front()->getCoreAnimation()->getName(), "flying");
    EXPECT_EQ(get<AnimationComponent>(goddess)->getModelName(), "goddess");
    auto* model = get<ModelComponent>(goddess);
    ASSERT_NE(model->getMesh(), nullptr);
    ASSERT_EQ(model->getMaterials().size(), 1u);
    const Material* ghost = model->getMaterials()[0];
    // Three slots are compared with this texture below, and those comparisons would mean nothing
    // if it were null.
    ASSERT_NE(texture("hardcoded/god_ghost_d"), nullptr);
    EXPECT_EQ(ghost->technique, "tech_skin");
    EXPECT_EQ(ghost->diffuse, texture("hardcoded/god_ghost_d"));
    EXPECT_EQ(ghost->currentDiffuse, ghost->diffuse);
    EXPECT_EQ(ghost->emissive, ghost->diffuse);
}

// With no entity registered as "goddess_crow" the factory must stop before it makes anything,
// since both her placement and her tree depend on the bird.
TEST_F(EntityFactoryTest, WithoutHerBirdFormNoGoddessIsMade) {
    Entity* before = entities.createEntity();
    factory.createGoddess();
    EXPECT_EQ(entities.findEntityByName("goddess"), nullptr);
    EXPECT_EQ(entities.findEntityByName("goddess_bt"), nullptr);
    // Ids are handed out one after another. If the next entity gets the id right after the first,
    // the factory took none in between, not even for an entity without a name.
    EXPECT_EQ(entities.createEntity()->id, before->id + 1) << "no entity at all";
}

// Each known kind gets a tree of its own: a sequence root whose steps end in "die"; any other
// kind leaves the tagged entity bare.
TEST_F(EntityFactoryTest, ASequencesEntityIsTaggedAndHoldsItsSequencesTree) {
    // Maps a kind to the name of its root and of its first step. Names are compared exactly,
    // including the differing case of "cineSeq" and "CineSeq". Kind 52 is the second part of
    // sequence 5, not a fifty-second sequence.
    const std::map<int, std::pair<std::string, std::string>> roots = {
        {1, {"cineSeq01", "cineCam1"}},  {2, {"cineSeq02", "lightsOff"}},   {3, {"CineSeq03", "audio4"}},
        {4, {"CineSeq04", "audio6"}},    {5, {"CineSeq05", "openDoor"}},    {52, {"CineSeq05_2", "waitToTalk"}},
        {6, {"CineSeq06", "camera5"}},   {7, {"CineSeq07", "camera6"}},     {8, {"CineSeq08", "openDoor"}},
        {9, {"CineSeq09", "openDoor"}},  {10, {"CineSeq10", "namesOnStones"}}};
    // The last three kinds, 0, 11 and -3, are not in the map and stand for values just outside the
    // known range and below zero.
    for (int kind : {1, 2, 3, 4, 5, 52, 6, 7, 8, 9, 10, 0, 11, -3}) {
        SCOPED_TRACE(kind);
        // The new sequence has no name of its own to look up, so this entity marks the place: the
        // sequence must have the id right after it.
        Entity* last = entities.createEntity();
        // What the factory writes to stderr is caught and dropped, which keeps it out of the
        // test's output; its text is not checked.
        testing::internal::CaptureStderr();
        factory.createCinematicSequence(kind);
        testing::internal::GetCapturedStderr();
        Entity* sequence = entities.getEntityById(last->id + 1);
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->tag, "CINE_SEQ");
        EXPECT_EQ(sequence->name, "no name");
        auto found = roots.find(kind);
        if (found == roots.end()) {
            // A bare entity has a null component set, not an empty one, so code that walks the set
            // has to test it first.
            EXPECT_EQ(entities.getComponentsOfEntity(sequence), nullptr);
            continue;
        }
        EXPECT_EQ(componentsOf(sequence), Names{"BTComponent"});
        auto* behaviour = get<BTComponent>(sequence);
        ASSERT_NE(behaviour, nullptr);
        // The kind stays NoTree although a tree is attached: a sequence's tree is recognised by
        // the pointer, so the kind alone does not tell whether there is one.
        EXPECT_EQ(behaviour->kind, BTComponent::NoTree);
        BehaviourTree* tree = behaviour->tree;
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->owner, sequence);
        EXPECT_EQ(tree->animation, nullptr);
        ASSERT_NE(tree->root, nullptr);
        EXPECT_EQ(tree->root->name, found->second.first);
        EXPECT_EQ(tree->root->type, BTNode::SEQUENCE);
        ASSERT_FALSE(tree->root->children.empty());
        EXPECT_EQ(tree->root->children.front()->name, found->second.second);
        EXPECT_EQ(tree->root->children.back()->name, "die");
        // The tree is one level deep: a sequence whose children are plain actions, run from front
        // to back until "die".
        for (BTNode* step : tree->root->children) EXPECT_EQ(step->type, BTNode::ACTION) << step->name;
    }
}

TEST_F(EntityFactoryTest, LightsAndEffectsHaveTheirKindsPlacesAndParents) {
    // The direction is of unit length: 0.1296 + 0.64 + 0.2304 = 1.
    Entity* moon = factory.createDirectionalLight(Vector3(0.36f, -0.8f, 0.48f), Vector4(0.35f, 0.35f, 0.4f, 1), 1.0f);
    Entity* lamp = factory.createPointLight(Vector4(2, 2.5f, -3, 0), Vector4(1, 0.7f, 0.4f, 1), 0.75f, 1.3f, false);
    Entity* carrier = entities.createEntity();
    auto* carried = new TransformComponent(carrier, at(5, 1, 7));
    entities.addComponent(carried, carrier);
    // The vector is an offset from the carrier and not a place in the world, unlike the positions
    // given to the lamp and the fire.
    Entity* blob = factory.createBlobLight(Vector3(0, -1, 0), carried, 0.5f);
    Entity* fire = factory.createParticleEffect(Vector3(1, 2, 3), 0, nullptr, Vector3(0, 0, 0), Vector3(0, 0, 0));

    for (Entity* entity : {moon, lamp, blob, fire}) {
        EXPECT_EQ(entity->name, "no name");
        EXPECT_EQ(entity->tag, "DEFAULT");
    }
    EXPECT_EQ(componentsOf(moon), (Names{"TransformComponent", "LightComponent"}));
    EXPECT_EQ(componentsOf(fire), (Names{"TransformComponent", "ParticleEffectComponent"}));

    LightComponent* moonLight = get<LightComponent>(moon);
    EXPECT_EQ(moonLight->type, LightComponent::Directional);
    EXPECT_EQ(moonLight->direction, Vector3(0.36f, -0.8f, 0.48f));
    EXPECT_EQ(moonLight->colour, Vector4(0.35f, 0.35f, 0.4f, 1));
    EXPECT_EQ(moonLight->intensity, 1.0f);

    LightComponent* lampLight = get<LightComponent>(lamp);
    EXPECT_EQ(lampLight->type, LightComponent::Point);
    EXPECT_EQ(lampLight->colour, Vector4(1, 0.7f, 0.4f, 1));
    EXPECT_EQ(lampLight->intensity, 0.75f);
    EXPECT_EQ(lampLight->getRadius(), 1.3f);
    // The square is kept beside the radius: 1.3 * 1.3 = 1.69. The two must change together.
    EXPECT_FLOAT_EQ(lampLight->getRadiusSquared(), 1.69f);
    EXPECT_FALSE(lampLight->flicker);
    EXPECT_TRUE(isAt(get<TransformComponent>(lamp)->getPosition(), 2, 2.5f, -3));

    LightManager& lights = LightManager::getInstance();
    // Each list must hold exactly its one light, so the blob, although it has a LightComponent,
    // belongs to neither.
    EXPECT_EQ(lights.directionalLights, std::vector<Entity*>{moon});
    EXPECT_EQ(lights.pointLights, std::vector<Entity*>{lamp});

    // The blob is a child of the carrier, a unit below it, and goes where the carrier goes.
    LightComponent* spot = get<LightComponent>(blob);
    TransformComponent* under = get<TransformComponent>(blob);
    EXPECT_EQ(spot->type, LightComponent::Blob);
    EXPECT_EQ(spot->colour, Vector4(0.0125f, 0.025f, 0.0325f, 1.0f));
    EXPECT_EQ(spot->intensity, 1.0f);
    EXPECT_EQ(spot->getRadius(), 0.5f);
    EXPECT_EQ(under->parent, carried);
    EXPECT_TRUE(isAt(under->getPosition(), 5, 0, 7));
    // Only the carrier is moved. The child's position is worked out from its parent: (-1, 3, 2)
    // plus (0, -1, 0) gives (-1, 2, 2).
    carried->setPosition(btVector3(-1, 3, 2));
    EXPECT_TRUE(isAt(under->getPosition(), -1, 2, 2));

    auto* effect = get<ParticleEffectComponent>(fire);
    EXPECT_EQ(effect->kind, 0);
    EXPECT_EQ(effect->source, nullptr);
    EXPECT_TRUE(isAt(get<TransformComponent>(fire)->getPosition(), 1, 2, 3));
    // The bounds are centred on the effect's own place from the start, before any update has run.
    EXPECT_EQ(effect->bounds.centre, Vector3(1, 2, 3));
}

// A folder with the characters' skeletons, animations and tracks, but none of their meshes and
// no textures at all.
class EntityFactoryWithoutFiles : public GraphicsTestDevice {
protected:
    // The relative paths are taken from the current directory, so the temporary folder has to
    // exist before anything is copied. A failed copy throws and the test fails here, not later
    // with a misleading result.
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        folder = std::make_unique<TemporaryFolder>();
        namespace fs = std::filesystem;
        const fs::path run(DUSKWEND_RUN_DIR);
        fs::create_directories("data");
        fs::copy_file(run / "data/kill_cameras.xml", "data/kill_cameras.xml");
        for (const char* character : {"raven", "xu", "goddess"}) {
            const fs::path to = fs::path("data/characters") / character;
            fs::create_directories(to);
            // Only the mesh files are left out, Cal3D's .cmf and the game's .mesh. The walk does
            // not enter subfolders.
            for (const fs::directory_entry& file : fs::directory_iterator(run / "data/characters" / character))
                if (file.path().extension() != ".cmf" && file.path().extension() != ".mesh")
                    fs::copy_file(file.path(), to / file.path().filename());
        }
        EntityManager::getInstance().destroyAllEntities();
    }
    void TearDown() override {
        EntityManager::getInstance().destroyAllEntities();
        PhysicsSystem::getInstance().clear();
        GraphicsTestDevice::TearDown();
        folder.reset();
    }
    std::unique_ptr<TemporaryFolder> folder;
};

// Makes the three characters where meshes and textures are absent. Each must still come out whole,
// with its model, one material and its animation, and with null where a file was missing, so code
// that uses a model has to allow for a null mesh.
TEST_F(EntityFactoryWithoutFiles, TheCharactersAreMadeWithoutWhatIsMissing) {
    EntityManager& entities = EntityManager::getInstance();
    EntityFactory& factory = EntityFactory::getInstance();
    // This bird has a name but no transform, so the goddess must also be made when there is
    // nothing to raise or to take a place from.
    Entity* bird = entities.createEntity();
    bird->name = "goddess_crow";
    entities.registerName(bird);

    testing::internal::CaptureStderr();
    Entity* crow = factory.createCrow();
    Matrix spawn;
    matrixIdentity(&spawn);
    Entity* guard = factory.createEnemy(spawn);
    factory.createGoddess();
    testing::internal::GetCapturedStderr();

    Entity* goddess = entities.findEntityByName("goddess");
    // The pointers are checked together before the loop reads a name through each of them.
    ASSERT_TRUE(crow && guard && goddess);
    EXPECT_NE(entities.findEntityByName("goddess_bt"), nullptr);
    for (Entity* entity : {crow, guard, goddess}) {
        SCOPED_TRACE(entity->name);
        auto* model = entities.getComponent<ModelComponent>(entity);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getMesh(), nullptr);
        ASSERT_EQ(model->getMaterials().size(), 1u);
        EXPECT_EQ(model->getMaterials()[0]->diffuse, nullptr);
        EXPECT_NE(entities.getComponent<AnimationComponent>(entity), nullptr);
    }
    // The guard still stands on its character, sized by the guard's own bounds.
    ASSERT_NE(entities.getComponent<CharacterControllerComponent>(guard), nullptr);
    ASSERT_NE(entities.getComponent<ModelComponent>(guard)->getOffsetMatrix(), nullptr);
    // This is the same half height as with the mesh present, so the bounds do not come from the
    // mesh file and the capsule does not depend on it.
    EXPECT_NEAR(entities.getComponent<ModelComponent>(guard)->getOffsetMatrix()->_42, -0.764712f, 1e-6f);
}

}  // namespace
