/*
 * Makes a camera of each kind from 1 to 3 through the entity factory with the same eye, target and
 * lens, then checks the entity and the view it holds. The kind decides only which controller the
 * view is expected to have. The entity manager is shared state, so it is emptied before the
 * cameras are made and again to show that they go with it.
 */
#include <gtest/gtest.h>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/EntityFactory.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraControllerDbg.h"
#include "graphics/camera/CameraSystem.h"

namespace {

TEST(EntityFactoryCamera, ALevelsThreeCamerasAsTheWorldMakesThem) {
    EntityManager& entities = EntityManager::getInstance();
    entities.destroyAllEntities();
    const Vector3 eye(0, 20, 30), target(0, 0, 0);
    const float aspect = 800.0f / 600.0f;
    Entity* made[3];
    for (int kind = 1; kind <= 3; ++kind) {
        SCOPED_TRACE(kind);
        Entity* camera = made[kind - 1] = EntityFactory::getInstance().createCamera(kind, &eye, &target, 65, aspect, 0.25f, 300);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->name, "no name");
        EXPECT_EQ(camera->tag, "DEFAULT");
        EXPECT_TRUE(camera->active);
        EXPECT_EQ(entities.getComponent<TransformComponent>(camera), nullptr);
        Camera* view = CameraSystem::getCamera(camera);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view, &entities.getComponent<CameraComponent>(camera)->camera);
        // The factory takes the angle in degrees and the view keeps radians: 65 * 0.017453292 is
        // about 1.1345.
        EXPECT_NEAR(view->fov, 65 * 0.017453292f, 1e-6f);
        EXPECT_EQ(view->aspect, aspect);
        EXPECT_EQ(view->nearZ, 0.25f);
        EXPECT_EQ(view->farZ, 300.0f);
        EXPECT_EQ(view->eye, Vector4(0, 20, 30, 0));
        EXPECT_EQ(view->target, Vector4(0, 0, 0, 0));
        EXPECT_EQ(dynamic_cast<CameraController3rd*>(view->controller) != nullptr, kind == 1);
        EXPECT_EQ(dynamic_cast<CameraControllerDbg*>(view->controller) != nullptr, kind == 2);
        EXPECT_EQ(view->controller == nullptr, kind == 3);
    }
    EXPECT_NE(made[0]->id, made[1]->id);
    EXPECT_EQ(entities.findEntityByName("no name"), nullptr);
    // They go with the level's entities.
    const int ids[3] = {made[0]->id, made[1]->id, made[2]->id};
    // The lookups afterwards use ids copied beforehand, so no destroyed entity is read.
    entities.destroyAllEntities();
    for (int id : ids) EXPECT_EQ(entities.getEntityById(id), nullptr);
}

}  // namespace
