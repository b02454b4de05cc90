// The level file's lights, moon, fog, particle effects and billboards, and the blob light under
// every character, read by the level reader with a device (meshes need one), in a folder of the
// game's data (the renderer the fog and the particles start writes its particle quad there).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/scene/TSceneManager.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/render/BillboardComponent.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/RendererSystem.h"
#include "support/LevelFolder.h"

namespace {

// Adds a level reader's surroundings to the test device. Entities, physics, lights and the world's
// player are shared between tests, so each test has to start and end with them emptied.
class LevelLights : public GraphicsTestDevice {
protected:
    // The device comes first and the folder second, and TearDown ends them in the same order,
    // after the entities are gone. Components made by a level may hold meshes, so they are
    // destroyed while the device still stands.
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        folder = std::make_unique<LevelFolder>();
        entities.destroyAllEntities();
        LightManager::getInstance().clear();
    }
    void TearDown() override {
        // Dropped before the entities are destroyed, so the world keeps no pointer to a removed
        // player.
        World::getInstance()->player = nullptr;
        entities.destroyAllEntities();
        PhysicsSystem::getInstance().clear();
        LightManager::getInstance().clear();
        GraphicsTestDevice::TearDown();
        folder.reset();
    }

    // Parses the text as a level; what it wrote on the debugger output is kept in `messages`.
    bool load(const std::string& xml) {
        std::istringstream stream(xml);
        testing::internal::CaptureStderr();
        bool ok = TSceneManager::getInstance()->xmlParseStream(stream, "test.xml");
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    Entity* named(const char* name) { return entities.findEntityByName(name); }
    LightComponent* lightOf(const char* name) { return entities.getComponent<LightComponent>(named(name)); }
    // Counts how often the text occurs in the messages of the last load. The tests use it to show
    // that a repeated bad text is reported once and not each time.
    size_t count(const std::string& text) const {
        size_t n = 0;
        for (size_t at = messages.find(text); at != std::string::npos; at = messages.find(text, at + 1)) ++n;
        return n;
    }
    // The entities with a component of that kind.
    template <class T>
    std::vector<Entity*> holders() {
        // Finds entities that cannot be looked up by name, such as the blob lights, and lets a
        // test count the components a level made in total.
        std::vector<Entity*> list;
        for (auto [entity, component] : entities.getComponents<T>()) {
            (void)component;
            list.push_back(entity);
        }
        return list;
    }

    EntityManager& entities = EntityManager::getInstance();
    LightManager& lights = LightManager::getInstance();
    std::unique_ptr<LevelFolder> folder;
    std::string messages;
};

// One object per case: "lamp" has every text it needs, "plain" has no type, "odd" has only
// unusable texts, and "after" has texts that follow its closed light. The last two elements stand
// outside any object. The test reads this level twice.
const char* const lightsLevel = R"(<scene>
  <obj><name>lamp</name><transform>1 0 0 0 1 0 0 0 1 2 2.5 -3</transform>
    <light><light_type>POINT</light_type><light_color>1 0.5 0</light_color>
      <light_intensity>0.5</light_intensity><light_radius>2</light_radius></light></obj>
  <obj><name>plain</name><transform>1 0 0 0 1 0 0 0 1 0 1 0</transform>
    <light><light_radius>4</light_radius></light></obj>
  <obj><name>sun</name><light><light_type>DIRECTIONAL</light_type><light_direction>0 -1 0.5</light_direction></light></obj>
  <obj><name>spot</name><light><light_type>SPOT</light_type></light></obj>
  <obj><name>odd</name><light><light_type>AREA</light_type><light_color>bright</light_color>
    <light_direction>1 2</light_direction><light_type>AREA</light_type></light></obj>
  <obj><name>after</name><light><light_intensity>3</light_intensity></light><light_intensity>0.1</light_intensity>
    <light_type>POINT</light_type></obj>
  <light><light_type>POINT</light_type></light>
  <light_radius>9</light_radius>
</scene>)";

TEST_F(LevelLights, LightTextsSetTheOpenLightAndNothingElse) {
    ASSERT_TRUE(load(lightsLevel));

    LightComponent* lamp = lightOf("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->type, LightComponent::Point);
    // The text gives three numbers; the fourth component is filled with 1.
    EXPECT_EQ(lamp->colour, Vector4(1, 0.5f, 0, 1));
    EXPECT_EQ(lamp->intensity, 0.5f);
    EXPECT_EQ(lamp->getRadius(), 2.0f);
    EXPECT_EQ(lamp->getRadiusSquared(), 4.0f);

    // Without a type the light stays unregistered: it lights nothing. Its colour is white on
    // the game's own 0 to 1 scale.
    LightComponent* plain = lightOf("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->type, LightComponent::Unset);
    EXPECT_EQ(plain->colour, Vector4(1, 1, 1, 1));
    EXPECT_EQ(plain->intensity, 1.0f);
    // The point is the very place of "plain", whose radius is 4, so it would be lit if that light
    // counted. The lamp cannot reach it either: its squared distance is 4 + 2.25 + 9 = 15.25,
    // against a squared radius of 4.
    EXPECT_FALSE(lights.isLitByPointLight(btVector3(0, 1, 0), 0));

    EXPECT_EQ(lightOf("sun")->type, LightComponent::Directional);
    // The direction is kept as written, not brought to length 1: its squared length is 1.25.
    EXPECT_EQ(lightOf("sun")->direction, Vector3(0, -1, 0.5f));
    EXPECT_EQ(lightOf("spot")->type, LightComponent::Spot);
    // Comparing whole lists also shows that each typed light is registered once and under its own
    // type only, and that "plain", "odd" and "after" are in none of them.
    EXPECT_EQ(lights.pointLights, std::vector<Entity*>{named("lamp")});
    EXPECT_EQ(lights.directionalLights, std::vector<Entity*>{named("sun")});
    EXPECT_EQ(lights.spotLights, std::vector<Entity*>{named("spot")});

    // Texts the light cannot take leave it as it was, each reported once in the read.
    LightComponent* odd = lightOf("odd");
    EXPECT_EQ(odd->type, LightComponent::Unset);
    EXPECT_EQ(odd->colour, Vector4(1, 1, 1, 1));
    // "1 2" is one number short and changes nothing, not even the first two components.
    EXPECT_EQ(odd->direction, Vector3(0, -1, 0));
    // "odd" holds the AREA text twice, so a count of one shows that the repeat stayed quiet.
    EXPECT_EQ(count("\"AREA\": names no light type"), 1u) << messages;
    EXPECT_EQ(count("\"bright\": a light colour needs three numbers"), 1u) << messages;
    EXPECT_EQ(count("\"1 2\": a light direction needs three numbers"), 1u) << messages;

    // Once its element ends the light takes no more texts; a light outside an object is none.
    EXPECT_EQ(lightOf("after")->intensity, 3.0f);
    EXPECT_EQ(lightOf("after")->type, LightComponent::Unset);
    // lamp, plain, sun, spot, odd and after; the light directly under the scene adds no seventh.
    EXPECT_EQ(holders<LightComponent>().size(), 6u);
    EXPECT_EQ(TSceneManager::getInstance()->getCurrentLight(), nullptr);

    // The level's intensity is the target too: play keeps it.
    for (int i = 0; i < 120; ++i) lights.updateLights(1.0f / 60.0f);
    EXPECT_EQ(lamp->intensity, 0.5f);
    EXPECT_EQ(lamp->getRadius(), 2.0f);
    // This point is 1.5 below the lamp, and 2.25 is less than its squared radius of 4.
    EXPECT_TRUE(lights.isLitByPointLight(btVector3(2, 1, -3), 0));

    // The next read reports again.
    entities.destroyAllEntities();
    // `messages` holds only this second load, so a count of one means the reader forgot what it
    // had reported in the first.
    ASSERT_TRUE(load(lightsLevel));
    EXPECT_EQ(count("\"AREA\": names no light type"), 1u) << messages;
}

TEST_F(LevelLights, TheMoonShinesAlongItsAttributesAndTheFogTakesItsRange) {
    // Both elements stand directly under the scene and carry their values in attributes, so no
    // object is needed.
    ASSERT_TRUE(load("<scene><moon x=\"0.36\" y=\"-0.8\" z=\"0.48\"/><fog start=\"3\" end=\"40\"/></scene>"));
    ASSERT_EQ(lights.directionalLights.size(), 1u);
    Entity* moon = lights.directionalLights[0];
    LightComponent* light = entities.getComponent<LightComponent>(moon);
    EXPECT_EQ(light->direction, Vector3(0.36f, -0.8f, 0.48f));
    EXPECT_EQ(light->colour, Vector4(0.35f, 0.35f, 0.4f, 1));
    EXPECT_EQ(light->intensity, 1.0f);
    // The moon's entity keeps the default name, so it has to be found through the light list and
    // not by a name lookup.
    EXPECT_EQ(moon->name, "no name");
    RendererSystem& renderer = RendererSystem::getInstance();
    EXPECT_EQ(renderer.fogStart, 3.0f);
    EXPECT_EQ(renderer.fogEnd, 40.0f);

    // Missing or unreadable attributes read as 0.
    ASSERT_TRUE(load("<scene><moon y=\"-1\"/><fog end=\"thick\"/></scene>"));
    // Nothing was cleared between the two loads, so the first moon is still registered and the new
    // one is at index 1.
    ASSERT_EQ(lights.directionalLights.size(), 2u);
    EXPECT_EQ(entities.getComponent<LightComponent>(lights.directionalLights[1])->direction, Vector3(0, -1, 0));
    // The first level set 3 and 40. A missing start and an unreadable end overwrite them with 0
    // and do not keep the earlier range.
    EXPECT_EQ(renderer.fogStart, 0.0f);
    EXPECT_EQ(renderer.fogEnd, 0.0f);
}

TEST_F(LevelLights, ParticleTextsMakeTheNamedKindAtTheEntity) {
    // The name serves as both the entity's name and its particle text. The numbers have gaps, so
    // each name has to map to its own number and not to its position in this table.
    const struct {
        const char* name;
        int kind;
    } kinds[] = {{"fire", 0}, {"fireflies", 1}, {"fog", 2}, {"shadow_static", 7},
                 {"smoke_fire", 20}, {"light_dust", 21}, {"leaves", 22}};
    std::string level = "<scene>";
    for (const auto& k : kinds)
        level += std::string("<obj><name>") + k.name + "</name><transform>1 0 0 0 1 0 0 0 1 4 1 -2</transform>"
                 "<particles>" + k.name + "</particles></obj>";
    // An unknown name written twice, then a known one with a capital letter, and at the end a
    // valid text outside any object.
    level += "<obj><name>sparks</name><particles>sparks</particles><particles>sparks</particles>"
             "<particles>Fire</particles></obj>"
             "<particles>fire</particles></scene>";
    ASSERT_TRUE(load(level));
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        auto* effect = entities.getComponent<ParticleEffectComponent>(named(k.name));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->kind, k.kind);
        EXPECT_EQ(effect->source, nullptr);
        // The effect's own point stays at the origin. Only its bounds follow the entity, whose
        // transform ends in 4 1 -2.
        EXPECT_EQ(effect->pointA, Vector3(0, 0, 0));
        EXPECT_EQ(effect->bounds.centre, Vector3(4, 1, -2)) << "placed by the entity's transform";
        EXPECT_NE(effect->quadMesh, nullptr) << "the renderer wrote the quad first";
    }
    // The unknown names make nothing and are told once each; the text outside an object is ignored.
    EXPECT_EQ(entities.getComponent<ParticleEffectComponent>(named("sparks")), nullptr);
    // "sparks" is reported once for its two texts. "Fire" gets a message of its own because names
    // match by exact case.
    EXPECT_EQ(count("\"sparks\": names no particle kind"), 1u) << messages;
    EXPECT_EQ(count("\"Fire\": names no particle kind"), 1u) << messages;
    // One effect per table row, so neither the bad names nor the text outside an object made
    // another.
    EXPECT_EQ(holders<ParticleEffectComponent>().size(), std::size(kinds));
}

TEST_F(LevelLights, BillboardTextsTurnTheEntityToTheCamera) {
    ASSERT_TRUE(load("<scene subFile=\"x\">"
                     "<obj><name>a</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform><model></model>"
                     "<component>billboard</component></obj>"
                     "<obj><name>b</name><billboard>true</billboard></obj>"
                     "<obj><name>c</name><billboard>yes</billboard></obj>"
                     "<obj><name>d</name><billboard>false</billboard><component>light</component></obj>"
                     "<billboard>true</billboard></scene>"));
    // Null when the entity has no billboard.
    auto billboard = [&](const char* name) { return entities.getComponent<BillboardComponent>(named(name)); };
    ASSERT_NE(billboard("a"), nullptr);
    // The transform and the model of "a" come before its component text, so the billboard can
    // point to both. "b" has neither, and its billboard is still made, with null pointers.
    EXPECT_EQ(billboard("a")->transform, entities.getComponent<TransformComponent>(named("a")));
    EXPECT_EQ(billboard("a")->model, entities.getComponent<ModelComponent>(named("a")));
    ASSERT_NE(billboard("b"), nullptr);
    EXPECT_EQ(billboard("b")->transform, nullptr);
    EXPECT_EQ(billboard("b")->model, nullptr);
    EXPECT_NE(billboard("c"), nullptr) << "any text but false";
    // "d" has the text false and a component text that names something else; neither makes a
    // billboard.
    EXPECT_EQ(billboard("d"), nullptr);
    // a, b and c; the billboard text directly under the scene belongs to no object and adds none.
    EXPECT_EQ(holders<BillboardComponent>().size(), 3u);
}

TEST_F(LevelLights, EveryCharacterGetsABlobLightUnderItThatMovesWithIt) {
    // The mesh has to exist before the load: the level's subFile "test" and the mesh name "plate"
    // together lead to this path.
    folder->writePlateMesh("test/plate.mesh", 0.5f);
    ASSERT_TRUE(load("<scene subFile=\"test\">"
                     "<obj><name>player</name><type>PLAYER</type><transform>1 0 0 0 1 0 0 0 1 0 1 5</transform>"
                     "<model><mesh>plate</mesh><aabb>-0.4 -0.9 -0.3 0.4 0.9 0.3</aabb></model>"
                     "<physics shape=\"CHARACTER\"/></obj>"
                     "<obj><name>guard</name><type>ENEMY</type><transform>1 0 0 0 1 0 0 0 1 3 1 -2</transform>"
                     "<model><mesh>plate</mesh><aabb>-0.4 -0.9 -0.3 0.4 0.9 0.3</aabb></model>"
                     "<physics shape=\"CHARACTER\"/></obj>"
                     "<obj><name>crate</name><transform>1 0 0 0 1 0 0 0 1 -3 0 0</transform>"
                     "<model><mesh>plate</mesh><aabb>-0.4 0 -0.4 0.4 0.8 0.4</aabb></model>"
                     "<physics shape=\"BOX\"/></obj></scene>"));
    // The player's aim light is a blob light of its own; the rest hang under the characters.
    std::vector<Entity*> blobs;
    // The blob lights have no names to look up, so they are told apart by their place: a light
    // counts here only if it has a transform that hangs under another one.
    for (Entity* light : holders<LightComponent>()) {
        TransformComponent* placed = entities.getComponent<TransformComponent>(light);
        if (placed && placed->parent) blobs.push_back(light);
    }
    ASSERT_EQ(blobs.size(), 2u) << "one per character, none for the crate";
    for (const char* name : {"player", "guard"}) {
        SCOPED_TRACE(name);
        TransformComponent* body = entities.getComponent<TransformComponent>(named(name));
        // The player's own shadows ("ShadeHost") hang under it too, made before its blob.
        TransformComponent* under = nullptr;
        // The children are searched by light type because the blob is not the player's only child;
        // taking the first one would find the shadows instead.
        for (TransformComponent* child : body->children)
            if (LightComponent* light = entities.getComponent<LightComponent>(child->owner))
                if (light->type == LightComponent::Blob) under = child;
        ASSERT_NE(under, nullptr);
        // The player has its shadows and its blob, the guard only its blob.
        EXPECT_EQ(body->children.size(), std::string(name) == "player" ? 2u : 1u);
        if (std::string(name) == "guard") {
            // Entity ids count up by one, so the next id means that no other entity was made in
            // between.
            EXPECT_EQ(under->owner->id, named(name)->id + 1) << "made right after the character's controller";
        }
        LightComponent* spot = entities.getComponent<LightComponent>(under->owner);
        EXPECT_EQ(spot->getRadius(), 0.5f);
        // The position read from the child is its place in the world, not its offset from the
        // parent. Both characters stand at y = 1, so their blobs lie at y = 0.
        const btVector3 below = *under->getPosition(), at = *body->getPosition();
        EXPECT_FLOAT_EQ(below.x(), at.x());
        EXPECT_FLOAT_EQ(below.y(), at.y() - 1);
        EXPECT_FLOAT_EQ(below.z(), at.z());
    }
    EXPECT_EQ(World::getInstance()->player, named("player"));

    // The body moves (its matrix is the character's own); the blob goes with it.
    TransformComponent* guard = entities.getComponent<TransformComponent>(named("guard"));
    // Bullet's constructor with three numbers leaves w at 0. The vector is used as a position in a
    // matrix, where w has to be 1.
    btVector3 moved(7, 2, 1);
    moved.setW(1);
    guard->setPosition(moved);
    // The guard's blob is its only child, as checked above, so index 0 is certain to be it. No
    // update runs between the move and this read: the body at (7, 2, 1) gives the blob (7, 1, 1)
    // at once.
    const btVector3 under = *guard->children[0]->getPosition();
    EXPECT_FLOAT_EQ(under.x(), 7);
    EXPECT_FLOAT_EQ(under.y(), 1);
    EXPECT_FLOAT_EQ(under.z(), 1);
}

}  // namespace
