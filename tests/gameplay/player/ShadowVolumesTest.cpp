// The player's shadow volumes: growth and shrink steps, the limit of two standing volumes, the
// radius below which a volume hides nothing, the margins, a point light holding the growth, and
// the hidden test against the moon.
#include <gtest/gtest.h>

#include <vector>

#include "core/World.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsTestWorld.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/ShadowComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"

namespace {

// Steps shadow volumes through the shadow system and checks their size, state and hiding at each
// stage. A volume is created as an entity with a component; updates then carry it from growing to
// shrinking to dissolving, and the last stage destroys the entity. Tests of the hiding rules write
// the radius and state directly, which skips hundreds of steps. The shadow system, lights and
// world are singletons, so the fixture clears the lights on both sides of a test and drops the
// player pointer at the end.
class ShadowVolumes : public PhysicsTestWorld {
protected:
    void SetUp() override {
        PhysicsTestWorld::SetUp();
        LightManager::getInstance().clear();
    }
    void TearDown() override {
        PhysicsTestWorld::TearDown();
        LightManager::getInstance().clear();
        World::getInstance()->player = nullptr;
    }
    ShadowComponent* make(float x, float y, float z) {
        Entity* entity = shadows.createShadow(Vector3(x, y, z), Vector3(0, 1, 0));
        return entities.getComponent<ShadowComponent>(entity);
    }
    // Growth is checked in amounts per call, so each call passes the same sixtieth of a second.
    void update(int times = 1) {
        for (int i = 0; i < times; ++i) shadows.update(1.0f / 60.0f);
    }
    int volumeCount() { return int(entities.getComponents<ShadowComponent>().size()); }

    ShadowSystem& shadows = ShadowSystem::getInstance();
};

TEST_F(ShadowVolumes, AVolumeGrowsToThreeThenShrinksBackAndDissolvesUntilItsEntityIsGone) {
    ShadowComponent* shadow = make(1, 2, 3);
    Entity* entity = shadow->owner;
    // The id is kept because the component and its entity are destroyed at the end; the last loop
    // looks the entity up by id and only compares the old pointer.
    const int id = entity->id;
    EXPECT_EQ(entity->name, "no name");
    EXPECT_EQ(entity->tag, "DEFAULT");
    const btVector3 at = *entities.getComponent<TransformComponent>(entity)->getPosition();
    EXPECT_EQ(at.x(), 1.0f);
    EXPECT_EQ(at.y(), 2.0f);
    EXPECT_EQ(at.z(), 3.0f);
    EXPECT_EQ(shadow->radius, 0.0f);
    EXPECT_EQ(shadow->state, ShadowComponent::Growing);
    EXPECT_EQ(shadow->surfaceNormal, Vector3(0, 1, 0));

    // 0.03 a step below 0.7: 24 steps to pass it.
    update(23);
    // 23 x 0.03 = 0.69 is still below the limit, and the 24th step gives 0.72.
    EXPECT_LT(shadow->radius, 0.7f);
    update(1);
    EXPECT_NEAR(shadow->radius, 0.72f, 1e-4f);
    // Then 0.01 a step up to 3.0, where the growth stops.
    int steps = 0;
    while (shadow->state == ShadowComponent::Growing && steps < 1000) update(), ++steps;
    EXPECT_EQ(shadow->state, ShadowComponent::Shrinking);
    // The radius is a sum of many small floats, so it may stop one step of 0.01 past 3.0.
    EXPECT_NEAR(shadow->radius, 3.0f, 0.011f);
    EXPECT_NEAR(steps, 229, 2) << "(3.0 - 0.72) / 0.01 steps, plus the one that sees 3.0";
    // Shrinking by 0.001 a step until below 0.7, then dissolving by 8 % a step.
    steps = 0;
    while (shadow->state == ShadowComponent::Shrinking && steps < 5000) update(), ++steps;
    EXPECT_EQ(shadow->state, ShadowComponent::Dissolving);
    EXPECT_GE(steps, 2300) << "(3.0 - 0.7) / 0.001, from a radius that may pass 3.0 by a step";
    // From 3.01 the way down is 2.31 / 0.001 = 2310 steps, with two more for rounding and the
    // change of state.
    EXPECT_LE(steps, 2312);
    steps = 0;
    while (entities.getEntityById(id) == entity && steps < 200) update(), ++steps;
    EXPECT_EQ(volumeCount(), 0);
    // 0.7 x 0.92^50 is about 0.0108 and 0.7 x 0.92^51 about 0.00996, so some 51 steps are needed,
    // plus the step or two in which the state changes and the entity goes.
    EXPECT_NEAR(steps, 53, 2) << "0.7 x 0.92^n below 0.01";
}

TEST_F(ShadowVolumes, StopAndResumeGrowingOnlyMoveBetweenGrowingAndShrinking) {
    ShadowComponent* shadow = make(0, 0, 0);
    // 24 steps reach 0.72 and six more 0.78. The volume must be above 0.7 here, or shrinking would
    // turn into dissolving at once.
    update(30);
    shadow->stopGrowing();
    EXPECT_EQ(shadow->state, ShadowComponent::Shrinking);
    const float held = shadow->radius;
    update();
    EXPECT_NEAR(shadow->radius, held - 0.001f, 1e-6f);
    shadow->resumeGrowing();
    EXPECT_EQ(shadow->state, ShadowComponent::Growing);
    update();
    // One step down and one up: -0.001 + 0.01 = 0.009 above the held radius.
    EXPECT_NEAR(shadow->radius, held + 0.009f, 1e-5f);
    shadow->dissolve();
    shadow->resumeGrowing();
    shadow->stopGrowing();
    EXPECT_EQ(shadow->state, ShadowComponent::Dissolving) << "a dissolving volume never comes back";
}

TEST_F(ShadowVolumes, AThirdVolumeDissolvesTheOldestAndAFourthTheSecond) {
    ShadowComponent* first = make(0, 0, 0);
    ShadowComponent* second = make(10, 0, 0);
    // Ids rise by one with each volume, which gives the order of age.
    EXPECT_EQ(second->id, first->id + 1);
    ShadowComponent* third = make(20, 0, 0);
    EXPECT_EQ(first->state, ShadowComponent::Dissolving);
    EXPECT_EQ(second->state, ShadowComponent::Growing);
    EXPECT_EQ(third->state, ShadowComponent::Growing);
    ShadowComponent* fourth = make(30, 0, 0);
    EXPECT_EQ(second->state, ShadowComponent::Dissolving);
    EXPECT_EQ(third->state, ShadowComponent::Growing);
    EXPECT_EQ(fourth->state, ShadowComponent::Growing);
    EXPECT_EQ(volumeCount(), 4) << "dissolving volumes stay on screen until they are gone";

    // With every standing volume already dissolving, nothing more dissolves.
    third->dissolve();
    // Both volumes that still stood are now dissolving, so the fifth finds none to push out.
    fourth->dissolve();
    ShadowComponent* fifth = make(40, 0, 0);
    EXPECT_EQ(fifth->state, ShadowComponent::Growing);
    EXPECT_EQ(volumeCount(), 5);
}

TEST_F(ShadowVolumes, OnlyVolumesOfAtLeastPointSevenHideAndOnlyStrictlyInsideRadiusMinusMargin) {
    ShadowComponent* shadow = make(0, 0, 0);
    // The rows sit on both sides of each limit. With radius 2 and margin 0.5 the reach is 1.5: a
    // distance of 1.5 is outside, 1.49 inside. In the last row the reach is -0.5, and a comparison
    // of squares alone would wrongly accept it, since 0 < 0.25.
    struct Case {
        float radius, distance, margin;
        bool inShadow;
    } cases[] = {
        {0.69f, 0.0f, 0.0f, false}, {0.7f, 0.0f, 0.0f, true},   {0.7f, 0.69f, 0.0f, true},
        {0.7f, 0.7f, 0.0f, false},  {2.0f, 1.5f, 0.5f, false},  {2.0f, 1.49f, 0.5f, true},
        {2.0f, 1.99f, 0.0f, true},  {2.0f, 0.0f, 2.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " distance " << c.distance << " margin " << c.margin);
        shadow->radius = c.radius;
        // The answer must be the same in all three states: a dissolving volume still hides while
        // its radius is at least 0.7.
        for (int state : {0, 1, 2}) {
            shadow->state = state;
            EXPECT_EQ(shadows.isPointInShadow(btVector3(0, c.distance, 0), c.margin), c.inShadow);
        }
    }
    shadow->owner->active = false;
    shadow->radius = 1.0f;
    EXPECT_TRUE(shadows.isPointInShadow(btVector3(0, 0, 0), 0)) << "volumes count whatever their entity's flag";
}

TEST_F(ShadowVolumes, ThePlayerIsInShadowWhenTheFeetBelowItsPositionAre) {
    EXPECT_FALSE(shadows.isPlayerInShadow()) << "no volumes, no player";
    ShadowComponent* shadow = make(0, 0, 0);
    shadow->radius = 1.0f;
    Entity* player = entities.createEntity();
    Matrix placement;
    // The feet are taken 0.6 below the position, so a height of 1.5 puts them at 0.9 and the later
    // 1.7 puts them at 1.1.
    matrixTranslation(&placement, 0, 1.5f, 0);
    entities.addComponent(new TransformComponent(player, placement), player);
    World::getInstance()->player = player;
    EXPECT_TRUE(shadows.isPlayerInShadow()) << "feet 0.9 above the centre, radius 1";
    entities.getComponent<TransformComponent>(player)->setPosition(btVector3(0, 1.7f, 0));
    EXPECT_FALSE(shadows.isPlayerInShadow()) << "feet 1.1 above the centre";
}

TEST_F(ShadowVolumes, ALitPointLightHoldsAGrowingVolumeAtItsSize) {
    ShadowComponent* shadow = make(0, 0, 0);
    update(30);
    const float reached = shadow->radius;
    ASSERT_GT(reached, 0.7f);
    Entity* lantern = EntityFactory::getInstance().createPointLight(Vector4(2.0f, 0, 0, 0), Vector4(1, 1, 1, 1),
                                                                    1.0f, 2.0f, true);
    // Unheld, ten steps would add 0.1. The squared distance is 4 and the limit 4 + 0.78 x 0.78,
    // about 4.61, so the light reaches the volume.
    update(10);
    EXPECT_EQ(shadow->radius, reached) << "4 away squared: not below 2 x 2 alone, but below it plus the volume's squared radius";
    // Being held is not a state of its own, so growth goes on by itself once the light dims.
    EXPECT_EQ(shadow->state, ShadowComponent::Growing);
    entities.getComponent<LightComponent>(lantern)->intensity = 0.2f;
    update();
    EXPECT_NEAR(shadow->radius, reached + 0.01f, 1e-5f) << "a light at 0.25 or below lights nothing";
}

TEST_F(ShadowVolumes, TwoVolumesThatFadeOutInOneStepGoInTwoSteps) {
    ShadowComponent* a = make(0, 0, 0);
    ShadowComponent* b = make(5, 0, 0);
    for (ShadowComponent* s : {a, b}) {
        // One step takes 0.0105 to 0.00966, below 0.01, so both volumes are due in the same
        // update, yet each update removes just one.
        s->radius = 0.0105f;
        s->dissolve();
    }
    update();
    EXPECT_EQ(volumeCount(), 1);
    update();
    EXPECT_EQ(volumeCount(), 0);
}

TEST_F(ShadowVolumes, ClearDestroysEveryVolumeAndTheIdsKeepCounting) {
    make(0, 0, 0);
    ShadowComponent* last = make(1, 0, 0);
    // Read before the clear, which destroys the component.
    const int nextAfter = last->id + 1;
    shadows.clear();
    EXPECT_EQ(volumeCount(), 0);
    EXPECT_EQ(make(0, 0, 0)->id, nextAfter);
    shadows.clear();
    // A second clear finds no volumes and must do no harm.
    shadows.clear();
    EXPECT_EQ(volumeCount(), 0);
}

TEST_F(ShadowVolumes, APointIsHiddenInAVolumeOrWhereTheMoonDoesNotReach) {
    const btVector3 point(0, 0, 0);
    EXPECT_TRUE(shadows.isHidden(point)) << "no moon: hidden";
    EntityFactory::getInstance().createDirectionalLight(Vector3(0, -1, 0), Vector4(0.35f, 0.35f, 0.4f, 1), 1.0f);
    EXPECT_FALSE(shadows.isHidden(point)) << "under the open sky";
    // The point light sits on the tested point itself, yet only the moon counts for hiding.
    EntityFactory::getInstance().createPointLight(Vector4(0, 0, 0, 0), Vector4(1, 1, 1, 1), 1.0f, 5.0f, true);
    btRigidBody* roof = physics.createBox(at(0, 20, 0), btVector3(0, 0, 0), btVector3(5, 1, 5), 0);
    EXPECT_TRUE(shadows.isHidden(point)) << "under a roof, even beside a point light";
    physics.getWorld()->removeRigidBody(roof);
    EXPECT_FALSE(shadows.isHidden(point));
    make(0, 0, 0)->radius = 1.0f;
    EXPECT_TRUE(shadows.isHidden(point)) << "inside a volume";
    // The roof goes back so that the physics world holds the body again when the fixture tears
    // down.
    physics.getWorld()->addRigidBody(roof);
}

}  // namespace
