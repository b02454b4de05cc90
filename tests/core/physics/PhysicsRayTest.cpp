// The line-of-sight ray against every collision group under every mask.
#include <gtest/gtest.h>

#include "core/physics/PhysicsTestWorld.h"

namespace {

using RayMasks = PhysicsTestWorld;

enum class Target { DynamicBody, StaticBody, VisibleGeometry, InvisibleGeometry, Character, Forbidden };

// One thing in the way of a ray along x through the origin, made as the level does it.
void place(PhysicsSystem& physics, Target target) {
    btTransform start;
    start.setIdentity();
    auto body = [&](float mass) { return physics.createBox(start, btVector3(0, 0, 0), btVector3(0.5f, 0.5f, 0.5f), mass); };
    // The level's "col_type": the body's broadphase entry gets mask -1 and the type's group.
    auto typed = [&](short group) {
        btBroadphaseProxy* entry = body(0)->getBroadphaseHandle();
        entry->m_collisionFilterGroup = group;
        entry->m_collisionFilterMask = -1;
    };
    switch (target) {
        case Target::DynamicBody: body(1); break;
        case Target::StaticBody: body(0); break;
        case Target::VisibleGeometry: typed(PhysicsSystem::visibleGeometryGroup); break;
        case Target::InvisibleGeometry: typed(PhysicsSystem::invisibleGeometryGroup); break;
        case Target::Forbidden: typed(PhysicsSystem::forbiddenGroup); break;
        case Target::Character:
            physics.createCharacterController(start, btVector3(0, 0, 0), btVector3(0.5f, 1, 0.5f),
                                              PhysicsSystem::characterGroup, -1, 1);
            break;
    }
}

struct RayCase {
    const char* name;
    Target target;
    // Hits under 0, -1, teleport, sight, movement, light.
    bool hits[6];
};

}  // namespace

TEST_F(RayMasks, EachMaskSeesExactlyTheGroupsItNames) {
    const short masks[6] = {0,
                            -1,
                            PhysicsSystem::teleportRayMask,
                            PhysicsSystem::sightRayMask,
                            PhysicsSystem::movementRayMask,
                            PhysicsSystem::lightRayMask};
    const RayCase cases[] = {
        {"dynamic body", Target::DynamicBody, {true, true, true, true, true, true}},
        {"static body", Target::StaticBody, {true, true, true, true, true, true}},
        {"VISIBLE_GEOM", Target::VisibleGeometry, {true, true, true, true, true, true}},
        {"INVISIBLE_GEOM", Target::InvisibleGeometry, {true, true, false, false, true, false}},
        {"character", Target::Character, {true, true, false, false, false, false}},
        {"FORBIDDEN", Target::Forbidden, {true, true, true, true, true, false}},
    };
    for (const RayCase& c : cases) {
        physics.clear();
        place(physics, c.target);
        for (int m = 0; m < 6; ++m) {
            SCOPED_TRACE(testing::Message() << c.name << " under mask " << masks[m]);
            EXPECT_EQ(physics.rayTest(btVector3(-5, 0, 0), btVector3(5, 0, 0), masks[m]), c.hits[m]);
        }
    }
}

TEST_F(RayMasks, TheRayIsASegmentAndOnlyItsFirstThreeComponentsCount) {
    place(physics, Target::StaticBody);
    btVector3 from(-5, 0, 0), to(5, 0, 0);
    from.setW(1e9f);
    to.setW(-1e9f);
    EXPECT_TRUE(physics.rayTest(from, to, PhysicsSystem::sightRayMask));
    // Stopping short of the box, passing beside it, or in an empty world: no hit.
    EXPECT_FALSE(physics.rayTest(btVector3(-5, 0, 0), btVector3(-1, 0, 0), PhysicsSystem::sightRayMask));
    EXPECT_FALSE(physics.rayTest(btVector3(-5, 2, 0), btVector3(5, 2, 0), 0));
    physics.clear();
    EXPECT_FALSE(physics.rayTest(btVector3(-5, 0, 0), btVector3(5, 0, 0), 0));
}
