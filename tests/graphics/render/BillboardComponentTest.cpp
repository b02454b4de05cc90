// Billboards ease their model's alpha toward a target without passing it, and turn to face
// against a view direction: at every update, the active camera's.
#include <gtest/gtest.h>

#include "core/entity/Entity.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/EntityFactory.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/render/BillboardComponent.h"
#include "graphics/render/ModelComponent.h"

TEST(BillboardComponent, EasesAlphaTowardItsTargetWithoutOvershoot) {
    struct Case {
        float alpha, target, rate, dt, expected;
    };
    const Case cases[] = {
        {0.25f, 1.0f, 1.0f, 0.5f, 0.75f},  // rising at one unit per second
        {0.75f, 1.0f, 1.0f, 0.5f, 1.0f},   // would pass the target: stops on it
        {1.0f, 0.0f, 2.0f, 0.25f, 0.5f},   // falling at the rate
        {0.1f, 0.0f, 2.0f, 0.25f, 0.0f},
        {0.4f, 0.4f, 5.0f, 1.0f, 0.4f},    // at the target: nothing moves
        {0.2f, 0.6f, 1.0f, 0.0f, 0.2f},
    };
    Entity entity(1);
    for (const Case& c : cases) {
        ModelComponent model(&entity);
        model.tint.w = c.alpha;
        BillboardComponent billboard(&entity, nullptr, &model);
        billboard.targetAlpha = c.target;
        billboard.alphaRate = c.rate;
        billboard.update(c.dt);
        EXPECT_FLOAT_EQ(model.tint.w, c.expected) << c.alpha << " toward " << c.target;
    }
}

TEST(BillboardComponent, WithTheStartValuesAnAlphaBelowOneRisesToOneInItsTime) {
    Entity entity(1);
    ModelComponent model(&entity);
    model.tint.w = 0.0f;
    BillboardComponent billboard(&entity, nullptr, &model);
    EXPECT_EQ(std::string(billboard.getTypeName()), "BillboardComponent");
    EXPECT_EQ(billboard.targetAlpha, 1.0f);
    EXPECT_EQ(billboard.alphaRate, 1.0f);
    for (int step = 0; step < 30; ++step) billboard.update(1.0f / 60.0f);
    EXPECT_NEAR(model.tint.w, 0.5f, 1e-4f);
    for (int step = 0; step < 60; ++step) billboard.update(1.0f / 60.0f);
    EXPECT_EQ(model.tint.w, 1.0f);
}

TEST(BillboardComponent, FacesAgainstTheViewDirectionInPlace) {
    Entity entity(1);
    Matrix start;
    matrixIdentity(&start);
    start._41 = 3;
    start._42 = 1;
    start._43 = -2;
    TransformComponent transform(&entity, start);
    BillboardComponent billboard(&entity, &transform, nullptr);
    billboard.update(1.0f);  // no model: nothing to fade
    // A camera looking along +z sees the billboard turned to -z, toward it.
    billboard.face(btVector3(0, 0, 1));
    btVector3 facing;
    transform.getFrontFlipX(facing);
    EXPECT_NEAR(facing.x(), 0.0f, 1e-5f);
    EXPECT_NEAR(facing.z(), -1.0f, 1e-5f);
    EXPECT_NEAR(transform.getUp()->y(), 1.0f, 1e-5f);
    EXPECT_EQ(transform.getPosition()->x(), 3.0f);
    EXPECT_EQ(transform.getPosition()->y(), 1.0f);
    EXPECT_EQ(transform.getPosition()->z(), -2.0f);
}

TEST(BillboardComponent, EachUpdateTurnsItToTheActiveCamera) {
    EntityManager& entities = EntityManager::getInstance();
    const Vector3 eye(4, 2, 4), target(0, 2, 0);
    Entity* camera = EntityFactory::getInstance().createCamera(Camera::NoController, &eye, &target, 65, 1, 0.25f, 300);
    CameraSystem::getInstance().setActiveCamera(camera);
    Entity* sign = entities.createEntity();
    Matrix start;
    matrixIdentity(&start);
    start._41 = 1;
    auto* transform = new TransformComponent(sign, start);
    entities.addComponent(transform, sign);
    BillboardComponent billboard(sign, transform, nullptr);
    billboard.update(0.1f);
    // The camera looks along (-1, 0, -1): the sign's front turns toward the camera, (1, 0, 1),
    // which in the transform's layout reads with x negated; the sign stays where it was.
    btVector3 facing;
    transform->getFrontFlipX(facing);
    EXPECT_NEAR(facing.x(), 0.7071f, 1e-3f);
    EXPECT_NEAR(facing.y(), 0.0f, 1e-4f);
    EXPECT_NEAR(facing.z(), 0.7071f, 1e-3f);
    EXPECT_FLOAT_EQ(transform->getPosition()->x(), 1.0f);
    CameraSystem::getInstance().setActiveCamera(nullptr);
    entities.destroyAllEntities();
}
