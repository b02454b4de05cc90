// AnimationSystem: which characters it animates, and animated props left in their pose while
// the camera does not see them.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/character/CCoreModel.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterEntityFixture.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"


// Three equal guards start the same action and the system updates once. An inactive entity and a
// disabled component are two separate reasons for being passed over, and in both cases the action
// stays in place at time 0.
TEST_F(CharacterEntities, InactiveEntitiesAndDisabledComponentsAreNotAnimated) {
    AnimationComponent* running = makeCharacter("xu", "ENEMY");
    AnimationComponent* inactive = makeCharacter("xu", "ENEMY");
    AnimationComponent* disabled = makeCharacter("xu", "ENEMY");
    inactive->owner->active = false;
    disabled->enabled = false;
    for (AnimationComponent* guard : {running, inactive, disabled}) guard->executeAction("kill", 0, 0, 1, false);
    AnimationSystem::getInstance().update(0.5f);
    EXPECT_FLOAT_EQ(running->getActionTime("kill"), 0.5f);
    EXPECT_EQ(inactive->getActionTime("kill"), 0.0f);
    EXPECT_EQ(disabled->getActionTime("kill"), 0.0f);
}

// Moves a door and a guard through the same places. The door's time advances only where the camera
// sees it, while the guard's advances everywhere.
TEST_F(CharacterEntities, AnAnimatedPropOutOfViewOrTooSmallKeepsItsPose) {
    AnimationComponent* door = makeCharacter("animesh_door", "ANIMATED", "door");
    AnimationComponent* guard = makeCharacter("xu", "ENEMY");
    CMesh* mesh = door->getCoreModel()->getMeshes().at(0);
    // The bounds are set by hand so that the result does not depend on the mesh data. The box
    // stands on the entity's origin and reaches from y = 0 to y = 2.2.
    mesh->boundsCentre = Vector3(0, 1.1f, 0);
    mesh->boundsHalfExtents = Vector3(0.6f, 1.1f, 0.1f);
    ModelComponent* model = modelOf(door, mesh);
    // Locked, so that the action cannot run out and put its time back to 0 during the test.
    door->executeAction("open", 0, 0, 1, true);
    guard->executeAction("kill", 0, 0, 1, false);
    AnimationSystem& system = AnimationSystem::getInstance();
    // The camera is at the origin and looks along -z, so negative z is in front of it.
    activateCamera(Vector4(0, 0, 0, 0), Vector4(0, 0, -1, 0));

    const struct {
        btVector3 at;
        bool visible;
    } places[] = {
        {btVector3(0, 0, -5), true},     // ahead
        {btVector3(0, 0, 5), false},     // behind the camera
        {btVector3(40, 0, -5), false},   // far to the side
        {btVector3(0, 0, -99), false},   // ahead, but a speck at this distance
        {btVector3(0, -1.1f, -0.5f), true},  // so near it fills the view
    };
    // The expected times are added up separately. Only the first and last places are visible, so
    // the door ends at 0.2 s and the guard at 0.5 s.
    float doorTime = 0.0f, guardTime = 0.0f;
    for (const auto& place : places) {
        transformOf(door)->setPosition(place.at);
        transformOf(guard)->setPosition(place.at);
        EXPECT_EQ(system.isVisible(door->owner), place.visible) << place.at.z();
        system.update(0.1f);
        if (place.visible) doorTime += 0.1f;
        guardTime += 0.1f;
        EXPECT_NEAR(door->getActionTime("open"), doorTime, 1e-5f) << place.at.z();
        EXPECT_NEAR(guard->getActionTime("kill"), guardTime, 1e-5f) << "characters that are not props always animate";
    }

    // Without a camera or a mesh to judge by, a prop counts as visible.
    transformOf(door)->setPosition(btVector3(0, 0, 5));
    // The door was put behind the camera, where it counted as hidden above. Only the missing mesh
    // can make it visible now.
    model->setMesh(nullptr);
    EXPECT_TRUE(system.isVisible(door->owner));
    // The mesh is put back first, so that the next answer is due to the missing camera alone.
    model->setMesh(mesh);
    CameraSystem::getInstance().setActiveCamera(nullptr);
    EXPECT_TRUE(system.isVisible(door->owner));
    // An entity with no components at all has no mesh to judge by and must be accepted too.
    Entity bare(9999);
    EXPECT_TRUE(system.isVisible(&bare));
}

// The root's height is the entity's height less half the height of the mesh. With the entity at
// 0.9 and a half height of 0.9, the skeleton starts at 0.
TEST_F(CharacterEntities, TheModelMeshLiftsTheSkeletonByHalfItsHeight) {
    AnimationComponent* guard = makeCharacter("xu", "ENEMY");
    CMesh* mesh = guard->getCoreModel()->getMeshes().at(2);
    mesh->boundsHalfExtents = Vector3(0.4f, 0.9f, 0.4f);
    transformOf(guard)->setPosition(btVector3(0, 0.9f, 0));
    modelOf(guard, mesh);
    // A step of zero is enough, because the root is placed in each update of an enabled component
    // even when no time passes.
    guard->updateAnimation(0.0f, false);
    EXPECT_NEAR(guard->getCharacter()->getMixer()->getRootTranslation().y, 0.0f, 1e-5f)
        << "the entity stands at the middle of its body, the skeleton at its feet";
}
