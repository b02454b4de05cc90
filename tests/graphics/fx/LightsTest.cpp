// Light components easing toward their targets, the light lists, and the questions whether a
// point is lit by a directional light (rays blocked and clear) or by a point light.
#include <gtest/gtest.h>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsTestWorld.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/fx/ParticleEffectComponent.h"

namespace {

class Lights : public PhysicsTestWorld {
protected:
    void SetUp() override {
        PhysicsTestWorld::SetUp();
        lights.clear();
    }
    void TearDown() override {
        PhysicsTestWorld::TearDown();
        lights.clear();
    }
    // A light entity at the position, as the level and the factory make them.
    LightComponent* make(int kind, const btVector3& at, float radius, float intensity = 1.0f) {
        Entity* entity = entities.createEntity();
        Matrix placement;
        matrixTranslation(&placement, at.x(), at.y(), at.z());
        entities.addComponent(new TransformComponent(entity, placement), entity);
        auto* light = new LightComponent(entity, kind, Vector4(1, 1, 1, 1), intensity);
        light->setRadius(radius);
        entities.addComponent(light, entity);
        return light;
    }
    LightManager& lights = LightManager::getInstance();
};

TEST_F(Lights, RadiusAndIntensityEaseAtTheRateAndStopExactlyOnTheirTargets) {
    LightComponent* light = make(3, btVector3(0, 0, 0), 2.0f, 1.0f);
    EXPECT_EQ(light->targetRadius, 2.0f);
    EXPECT_EQ(light->getRadiusSquared(), 4.0f);
    light->fadeRadiusTo(3.0f, 2.0f);  // up, 2 a second
    light->fadeIntensityTo(0.5f, 2.0f);
    light->update(0.25f);
    EXPECT_FLOAT_EQ(light->radius, 2.5f);
    EXPECT_FLOAT_EQ(light->intensity, 0.5f);
    light->update(0.4f);
    EXPECT_EQ(light->radius, 3.0f) << "stops on the target from below";
    EXPECT_EQ(light->intensity, 0.5f);
    EXPECT_EQ(light->getRadiusSquared(), 4.0f) << "the lit test keeps the radius of the last setRadius";
    light->fadeRadiusTo(1.0f, 1.0f);
    light->update(5.0f);
    EXPECT_EQ(light->radius, 1.0f) << "stops on the target from above";

    // The World's update eases only enabled lights, whether or not their entity is active.
    LightComponent* off = make(3, btVector3(0, 0, 0), 1.0f);
    off->fadeRadiusTo(2.0f, 1.0f);
    off->enabled = false;
    light->fadeRadiusTo(2.0f, 1.0f);
    light->owner->active = false;
    lights.updateLights(0.5f);
    EXPECT_EQ(off->radius, 1.0f);
    EXPECT_FLOAT_EQ(light->radius, 1.5f);
}

TEST_F(Lights, LightsRegisterByKindAndLeaveEveryListAsTheirEntityGoes) {
    LightComponent* unset = make(0, btVector3(0, 0, 0), 1.0f);
    EXPECT_TRUE(lights.directionalLights.empty() && lights.pointLights.empty() && lights.spotLights.empty());
    unset->setType(2);
    EXPECT_EQ(lights.spotLights.size(), 1u);
    LightComponent* changed = make(3, btVector3(0, 0, 0), 1.0f);
    changed->setType(3);
    EXPECT_EQ(lights.pointLights.size(), 2u) << "the same kind again is one more registration";
    EXPECT_TRUE(lights.isLitByPointLight(btVector3(0, 0, 0), 0.0f));
    // A point light made directional lights no point as a point light any more, but as the
    // directional light it now is.
    changed->setType(1);
    EXPECT_TRUE(lights.pointLights.empty()) << "every registration under the old kind goes";
    EXPECT_EQ(lights.directionalLights, std::vector<Entity*>{changed->owner});
    EXPECT_FALSE(lights.isLitByPointLight(btVector3(0, 0, 0), 0.0f));
    EXPECT_TRUE(lights.isLitByDirectionalLight(btVector3(0, 0, 0)));
    changed->setType(4);
    EXPECT_TRUE(lights.directionalLights.empty()) << "a blob light is in no list";
    changed->setType(1);
    make(4, btVector3(0, 0, 0), 1.0f);
    LightComponent* lamp = make(3, btVector3(0, 0, 0), 1.0f);
    EXPECT_EQ(lights.pointLights.size() + lights.directionalLights.size() + lights.spotLights.size(), 3u)
        << "blob lights are in no list";

    // Destroying a light's entity takes it out of its list, so no question ever reaches an
    // entity that is gone.
    entities.destroyEntity(changed->owner, false);
    entities.destroyEntity(lamp->owner, false);
    EXPECT_TRUE(lights.pointLights.empty());
    EXPECT_TRUE(lights.directionalLights.empty());
    EXPECT_FALSE(lights.isLitByPointLight(btVector3(0, 0, 0), 100.0f));
    EXPECT_FALSE(lights.isLitByDirectionalLight(btVector3(0, 0, 0)));
    lights.clear();
    EXPECT_TRUE(lights.spotLights.empty());
}

TEST_F(Lights, APointLightLightsWithinItsRadiusPlusTheMarginAndTheQuickRange) {
    struct Case {
        const char* name;
        btVector3 point;
        float radius, intensity, margin;
        bool flicker, lit;
    };
    const Case cases[] = {
        {"inside the radius", btVector3(1, 1, 0), 2.0f, 1.0f, 0.0f, true, true},
        {"outside the radius", btVector3(3, 0, 0), 2.0f, 1.0f, 0.0f, true, false},
        {"the margin widens the squared range", btVector3(3, 0, 0), 2.0f, 1.0f, 5.5f, true, true},
        {"intensity 0.25 exactly", btVector3(1, 0, 0), 2.0f, 0.25f, 0.0f, true, false},
        {"intensity just above 0.25", btVector3(1, 0, 0), 2.0f, 0.26f, 0.0f, true, true},
        {"flicker off", btVector3(1, 0, 0), 2.0f, 1.0f, 0.0f, false, false},
        {"Manhattan 10.1 fails the quick test", btVector3(9.9f, 0, 0.2f), 50.0f, 1.0f, 0.0f, true, false},
        {"Manhattan 9.9 passes it", btVector3(9.7f, 0, 0.2f), 50.0f, 1.0f, 0.0f, true, true},
        {"height is left to the 3D distance", btVector3(0, 30, 0), 2.0f, 1.0f, 0.0f, true, false},
        {"no radius", btVector3(0, 0, 0), 0.0f, 1.0f, 0.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightComponent* light = make(3, btVector3(0, 0, 0), c.radius, c.intensity);
        light->flicker = c.flicker;
        EXPECT_EQ(lights.isLitByPointLight(c.point, c.margin), c.lit);
        entities.destroyEntity(light->owner, false);
    }

    // During a fade the squared radius of the last setRadius still counts; the light stops
    // counting once its intensity has fallen to 0.25.
    LightComponent* light = make(3, btVector3(0, 0, 0), 2.0f);
    light->fadeRadiusTo(0.0f, 1.0f);
    light->fadeIntensityTo(0.0f, 1.0f);
    light->update(0.7f);
    EXPECT_TRUE(lights.isLitByPointLight(btVector3(1.9f, 0, 0), 0.0f));
    light->update(0.1f);
    EXPECT_FALSE(lights.isLitByPointLight(btVector3(1.9f, 0, 0), 0.0f));
}

TEST_F(Lights, ADirectionalLightReachesAPointWhoseRayTowardItIsClear) {
    const btVector3 point(0, 0, 0);
    EXPECT_FALSE(lights.isLitByDirectionalLight(point)) << "no directional light";
    LightComponent* fromAbove = make(1, btVector3(0, 0, 0), 0.0f);
    fromAbove->direction = Vector3(0, -1, 0);
    EXPECT_TRUE(lights.isLitByDirectionalLight(point));
    // A roof 50 up blocks the ray; an invisible one does not.
    btRigidBody* roof = physics.createBox(at(0, 50, 0), btVector3(0, 0, 0), btVector3(5, 1, 5), 0);
    EXPECT_FALSE(lights.isLitByDirectionalLight(point));
    roof->getBroadphaseHandle()->m_collisionFilterGroup = PhysicsSystem::invisibleGeometryGroup;
    EXPECT_TRUE(lights.isLitByDirectionalLight(point));
    roof->getBroadphaseHandle()->m_collisionFilterGroup = PhysicsSystem::visibleGeometryGroup;
    // The segment is 100 long: a roof beyond it does not count.
    EXPECT_TRUE(lights.isLitByDirectionalLight(btVector3(0, -60, 0)));
    // In the roof's shadow but open to a second light from the side.
    LightComponent* fromSide = make(1, btVector3(0, 0, 0), 0.0f);
    fromSide->direction = Vector3(1, 0, 0);
    EXPECT_TRUE(lights.isLitByDirectionalLight(point));
    // A light without a direction reaches nothing (its ray would have no length).
    fromSide->direction = Vector3(0, 0, 0);
    EXPECT_FALSE(lights.isLitByDirectionalLight(point));
}

TEST_F(Lights, PuttingOutATorchFadesItsLightAndTakesTheNamedEntityWithItsChildren) {
    LightComponent* torch = make(3, btVector3(0, 0, 0), 2.0f, 1.0f);
    torch->owner->name = "point light025";
    entities.registerName(torch->owner);
    Entity* volume = entities.createEntity();
    volume->name = "volume_light022";
    entities.registerName(volume);
    Matrix identity;
    matrixIdentity(&identity);
    auto* volumeTransform = new TransformComponent(volume, identity);
    entities.addComponent(volumeTransform, volume);
    Entity* child = entities.createEntity();
    auto* childTransform = new TransformComponent(child, identity);
    entities.addComponent(childTransform, child);
    childTransform->setParent(volumeTransform);
    const int childId = child->id;

    // Its two fires, burning.
    ParticleEffectComponent* fires[2];
    const char* fireNames[2] = {"fire_008", "fire_014"};
    for (int i = 0; i < 2; ++i) {
        Entity* fire = entities.createEntity();
        fire->name = fireNames[i];
        entities.registerName(fire);
        entities.addComponent(new TransformComponent(fire, identity), fire);
        fires[i] = new ParticleEffectComponent(fire, 0, nullptr, Vector3(0, 0, 0), Vector3(0, 0, 0));
        entities.addComponent(fires[i], fire);
        ASSERT_TRUE(fires[i]->emitting);
    }

    lights.putOutTorch("point light025", "fire_008", "fire_014", "volume_light022", 1.0f);
    EXPECT_FALSE(fires[0]->emitting) << "its fires die out";
    EXPECT_FALSE(fires[1]->emitting);
    EXPECT_EQ(entities.findEntityByName("volume_light022"), nullptr);
    EXPECT_EQ(entities.getEntityById(childId), nullptr);
    for (int i = 0; i < 60; ++i) lights.updateLights(1.0f / 60.0f);
    EXPECT_NEAR(torch->radius, 1.0f, 1e-4f);
    EXPECT_NEAR(torch->intensity, 0.0f, 1e-4f);
    for (int i = 0; i < 61; ++i) lights.updateLights(1.0f / 60.0f);
    EXPECT_EQ(torch->radius, 0.0f);
    // Names that find nothing skip their steps.
    lights.putOutTorch("nobody", "none", "none", "nothing", 1.0f);
}

}  // namespace
