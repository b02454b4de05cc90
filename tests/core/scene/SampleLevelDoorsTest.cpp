// The door of each level, the one its door scene opens: the wings of the level's gate, an
// animated model placed by a plain rotation and position, standing on the ground and filling
// the opening its gate leaves, shut at the level's start, inside its bounds, and swung by the
// door scene's "open" out of the opening and out of the level; the gate's body keeps the
// opening shut meanwhile.
#include <gtest/gtest.h>

#include <cal3d/bone.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/scene/SampleLevelPhysics.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"

namespace {

struct LevelGate {
    const char* level;
    const char* gate;  // the fixed gate round the door's opening
};

void PrintTo(const LevelGate& sample, std::ostream* out) { *out << sample.level; }

// Places in a frame: x across, y up, z along its front.
struct Box {
    btVector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void add(const btVector3& p) { lo.setMin(p), hi.setMax(p); }
};

uint16_t indexAt(const CMesh& mesh, uint32_t i) {
    uint16_t index = 0;
    std::memcpy(&index, mesh.getIndexData() + size_t(i) * 2, 2);
    return index;
}

// The world places of a character's mesh vertices in its present pose, as the skinned draw puts
// them: each by up to four bones of its group's palette, weighted.
std::vector<btVector3> posedVertices(const AnimationComponent& animation) {
    std::vector<CalBone*>& bones = animation.getCharacter()->getModel()->getSkeleton()->getVectorBone();
    std::vector<btVector3> places;
    for (const CMesh* mesh : animation.getCoreModel()->getMeshes())
        for (const MeshGroup& group : mesh->getGroups())
            for (uint32_t i = group.firstIndex; i < group.firstIndex + group.indexCount; ++i) {
                const size_t at = size_t(indexAt(*mesh, i)) * mesh->getHeader().stride;
                const unsigned char* vertex = mesh->getVertexData() + at;
                float p[3];
                std::memcpy(p, vertex, sizeof p);
                const unsigned char *weights = vertex + 12, *palette = vertex + 16;
                btVector3 sum(0, 0, 0);
                for (int k = 0; k < 4; ++k) {
                    if (weights[k] == 0) continue;
                    CalBone* bone = bones.at(group.bones.at(palette[k]));
                    const CalMatrix& m = bone->getTransformMatrix();
                    const CalVector& t = bone->getTranslationBoneSpace();
                    const btVector3 moved(m.dxdx * p[0] + m.dxdy * p[1] + m.dxdz * p[2] + t.x,
                                          m.dydx * p[0] + m.dydy * p[1] + m.dydz * p[2] + t.y,
                                          m.dzdx * p[0] + m.dzdy * p[1] + m.dzdz * p[2] + t.z);
                    sum += moved * (float(weights[k]) / 255.0f);
                }
                places.push_back(sum);
            }
    return places;
}

class SampleLevelDoors : public SampleLevelPhysics, public testing::WithParamInterface<LevelGate> {
protected:
    TransformComponent* placementOf(Entity* entity) { return entities.getComponent<TransformComponent>(entity); }
    // A world place in the frame of the entity's placement.
    btVector3 inFrameOf(TransformComponent* frame, const btVector3& p) {
        const btVector3 d = p - *frame->getPosition();
        return btVector3(d.dot(*frame->getSide()), d.dot(*frame->getUp()), d.dot(*frame->getFront()));
    }
};

}  // namespace

TEST_P(SampleLevelDoors, TheGatesWingsFillItsOpeningOnTheGroundAndSwingOutOfIt) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    load(GetParam().level);
    if (HasFatalFailure()) return;
    Entity* door = named("door");
    Entity* gate = named(GetParam().gate);
    ASSERT_TRUE(door && gate);
    auto* wings = entities.getComponent<AnimationComponent>(door);
    auto* model = entities.getComponent<ModelComponent>(door);
    ASSERT_TRUE(wings && model && model->getCharacter() == wings->getCharacter() && model->getMesh());
    EXPECT_EQ(door->tag, "ANIMATED") << "animated while it is seen";

    // The door scene copies the door's placement onto the player: a rotation and a position.
    TransformComponent* placement = placementOf(door);
    const btVector3 axes[3] = {*placement->getSide(), *placement->getUp(), *placement->getFront()};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(axes[i].dot(axes[j]), i == j ? 1.0f : 0.0f, 1e-5f) << i << " " << j;

    // Shut, as the level's start leaves it.
    wings->reset();
    wings->updateAnimation(0.0f, false);
    EXPECT_TRUE(wings->getCharacter()->getMixer()->getAnimationCycle().empty());
    TransformComponent* frame = placementOf(gate);
    const std::vector<btVector3> shutPlaces = posedVertices(*wings);
    Box shut;
    for (const btVector3& p : shutPlaces) shut.add(inFrameOf(frame, p));
    EXPECT_GE(shut.lo.y(), 0.0f) << "on the ground";
    EXPECT_LT(shut.lo.y(), 0.06f) << "on the ground";
    EXPECT_GT(shut.hi.y(), 2.5f);
    EXPECT_LT(std::fabs(shut.lo.z()) + std::fabs(shut.hi.z()), 0.4f) << "in the gate's plane";

    // The fixed gate: its posts (or pillars) either side of the wings, its lintel (where it has
    // one) on top of them, and nothing of it drawn where the wings are.
    const CMesh& fixed = *entities.getComponent<ModelComponent>(gate)->getMesh();
    float leftPost = -1e30f, rightPost = 1e30f, lintel = 1e30f;
    int inTheOpening = 0;
    for (const MeshGroup& group : fixed.getGroups())
        for (uint32_t i = group.firstIndex; i + 2 < group.firstIndex + group.indexCount; i += 3) {
            btVector3 corner[3];
            for (int k = 0; k < 3; ++k) {
                const size_t at = size_t(indexAt(fixed, i + uint32_t(k))) * fixed.getHeader().stride;
                float p[3];
                std::memcpy(p, fixed.getVertexData() + at, sizeof p);
                corner[k] = btVector3(p[0], p[1], p[2]);
            }
            const btVector3 middle = (corner[0] + corner[1] + corner[2]) / 3.0f;
            for (const btVector3& c : corner)
                if (c.y() < shut.hi.y() - 0.05f && std::fabs(c.z()) < 0.6f) {
                    if (c.x() < 0) leftPost = std::max(leftPost, c.x());
                    if (c.x() > 0) rightPost = std::min(rightPost, c.x());
                }
            const bool spans = std::min({corner[0].x(), corner[1].x(), corner[2].x()}) < 0 &&
                               std::max({corner[0].x(), corner[1].x(), corner[2].x()}) > 0;
            if (spans && middle.y() > shut.hi.y() - 0.05f) lintel = std::min(lintel, middle.y());
            const bool across = middle.x() > shut.lo.x() + 0.01f && middle.x() < shut.hi.x() - 0.01f;
            if (across && middle.y() < shut.hi.y() - 0.05f) ++inTheOpening;
        }
    EXPECT_EQ(inTheOpening, 0) << "the fixed gate draws nothing in the wings' place";
    EXPECT_NEAR(shut.lo.x(), leftPost, 0.02f) << "the wings reach the left post";
    EXPECT_NEAR(shut.hi.x(), rightPost, 0.02f) << "and the right one";
    if (lintel < 1e29f) {
        EXPECT_NEAR(shut.hi.y(), lintel, 0.02f) << "and up to the lintel";
    }

    // The gate's body keeps the opening shut, wherever a player would walk through it.
    for (float x : {shut.lo.x() + 0.3f, 0.0f, shut.hi.x() - 0.3f})
        for (float y : {0.5f, 1.7f}) {
            const btVector3 through = *frame->getFront();
            const btVector3 at = *frame->getPosition() + *frame->getSide() * x + btVector3(0, y, 0);
            EXPECT_TRUE(physics.rayTest(at - through, at + through, PhysicsSystem::movementRayMask)) << x << " " << y;
        }

    // The door scene's "open": the wings swing out of the opening, to the far side of the gate
    // from where the scene stands the player, and stay open.
    const btVector3 player = *placement->getPosition() - axes[0] * 0.2f - axes[2] * 3.7f;
    const float levelSide = inFrameOf(frame, player).z() > 0 ? 1.0f : -1.0f;
    ASSERT_TRUE(wings->executeAction("open", 0.0f, 0.0f, 1.0f, true));
    wings->updateAnimation(wings->getAnimationDuration("open") + 0.5f, false);
    const std::vector<btVector3> openPlaces = posedVertices(*wings);
    Box open;
    int leftInTheOpening = 0;
    for (const btVector3& p : openPlaces) {
        const btVector3 q = inFrameOf(frame, p);
        open.add(q);
        leftInTheOpening += q.x() > shut.lo.x() + 0.35f && q.x() < shut.hi.x() - 0.35f;
    }
    EXPECT_EQ(leftInTheOpening, 0) << "the opening is clear";
    const float beyond = levelSide > 0 ? -open.lo.z() : open.hi.z();
    const float towardThePlayer = levelSide > 0 ? open.hi.z() : -open.lo.z();
    EXPECT_GT(beyond, 0.8f * shut.hi.x()) << "swung out of the level";
    EXPECT_LT(towardThePlayer, 0.2f) << "away from the player";

    // The door's bounds, which cull it and stand it on the ground, hold the wings shut and open.
    const CMesh& bounds = *model->getMesh();
    int outside = 0;
    for (const std::vector<btVector3>* places : {&shutPlaces, &openPlaces})
        for (const btVector3& p : *places) {
            const btVector3 q = inFrameOf(placement, p);
            for (int k = 0; k < 3; ++k)
                outside += std::fabs(q[k] - bounds.boundsCentre[k]) > bounds.boundsHalfExtents[k] + 0.02f;
        }
    EXPECT_EQ(outside, 0) << "wing places outside the door's bounds";
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleLevelDoors,
                         testing::Values(LevelGate{"cementerio", "verja"}, LevelGate{"aldea", "puerta_patio"},
                                         LevelGate{"patio", "puerta_salida"}),
                         [](const testing::TestParamInfo<LevelGate>& info) { return std::string(info.param.level); });
