// The guards, navigation graphs and camera rails of the three levels shipped with the game: the
// guards the story names, of the kinds the levels need, on routes they can walk; graphs that
// reach all the ground a player walks to, whose every edge a guard's body can walk; a rail for
// every one the cinematic sequences queue; and the guards going about their routine in the
// level's own physics.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/math/DirectionHelpers.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/scene/TSceneManager.h"
#include "core/script/FadeManager.h"
#include "core/script/TriggerSystem.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTPatrol.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/ai/WaypointGraph.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "support/WalkableGround.h"

namespace {

// One tick, used for both the physics step and the behaviour update, so the two share one clock
// and 60 ticks make a second of play.
constexpr float step = 1.0f / 60.0f;

// A guard as the level must have it. The partner is the name of another entity, or null for a
// guard that must have none: null is compared too, so a gatekeeper with an unexpected partner
// fails.
struct ExpectedGuard {
    const char* name;
    int kind;
    const char* character;
    const char* partner;
};

// The parameter of the tests below. Both lists are complete, not samples: an entity with a
// behaviour that is not among the guards fails, and so does a level with more rails than are
// listed. A guard or rail added to a level needs its entry here.
struct LevelGuards {
    const char* level;
    std::vector<ExpectedGuard> guards;
    // The rails the level's cinematic sequences queue.
    std::vector<int> rails;
};

// GoogleTest finds this by argument-dependent lookup and prints the level's name for the parameter
// in place of the struct's bytes.
void PrintTo(const LevelGuards& level, std::ostream* out) { *out << level.level; }

const int gatekeeper = BTComponent::Gatekeeper, patroller = BTComponent::Patrol;

// Guards who stand in pairs name each other in both rows, as each row is checked by itself.
// Numbers may have gaps: the first level lists 1 to 5 and 7 to 17, 16 rails, so a rail 6 in its
// file would make 17 and fail the count.
const LevelGuards levels[] = {
    {"cementerio", {{"txu_g001", gatekeeper, "xu", nullptr}}, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    {"aldea",
     {{"aldea_farol", patroller, "xu_farolillo", nullptr},
      {"aldea_ronda", patroller, "xu", nullptr},
      {"aldea_vigia", gatekeeper, "xu", nullptr},
      {"aldea_puerta_a", gatekeeper, "xu", "aldea_puerta_b"},
      {"aldea_puerta_b", gatekeeper, "xu", "aldea_puerta_a"}},
     {1, 2, 3}},
    {"patio",
     {{"patio_fuente", patroller, "xu", nullptr},
      {"patio_columnas", patroller, "xu", nullptr},
      {"patio_oeste", gatekeeper, "xu", nullptr},
      {"patio_puerta_a", gatekeeper, "xu", "patio_puerta_b"},
      {"patio_puerta_b", gatekeeper, "xu", "patio_puerta_a"}},
     {1}},
};

// Loads the parameter's level afresh for each test. The level goes into process-wide singletons,
// so whatever one test leaves in them would be met by the next; that is why they are emptied both
// before the load and after the test.
class SampleLevelGuards : public GraphicsTestDevice, public testing::WithParamInterface<LevelGuards> {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        // Must come before the level is parsed, so that any sound it opens goes to OpenAL Soft's
        // null output and the test needs no audio hardware.
        setenv("ALSOFT_DRIVERS", "null", 1);
        entities.destroyAllEntities();
        physics.clear();
        World::getInstance()->player = nullptr;
        CameraSystem::getInstance().clearRails();
        // Keeps what the loader prints out of the test's output; the captured text is dropped.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(TSceneManager::getInstance()->xmlParseFile(std::string("data/scenes/") + GetParam().level + ".xml"));
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        // The player is one of the entities destroyed below, so the pointer to it goes first and
        // is never left dangling.
        World::getInstance()->player = nullptr;
        TriggerSystem::getInstance().clearRemovals();
        FadeManager::getInstance().clear();
        entities.destroyAllEntities();
        BTSystem::getInstance().update(0.0f);
        BTSystem::getInstance().clear();
        CameraSystem::getInstance().clearRails();
        physics.clear();
        WaypointGraph::getInstance().clear();
        GraphicsTestDevice::TearDown();
    }

    // Nothing but characters between the two points, at a guard's chest and at its knees.
    bool walkable(const btVector3& a, const btVector3& b) {
        // The heights are world heights, not heights over a and b, whose own y is ignored: this
        // holds only for levels whose ground lies near y = 0. The lower ray finds what the upper
        // one passes over. Rays have no width, so room for the body is checked apart, by the sweep
        // in the graph's test.
        for (float height : {1.0f, 0.3f})
            if (physics.rayTest(btVector3(a.x(), height, a.z()), btVector3(b.x(), height, b.z()),
                                PhysicsSystem::movementRayMask))
                return false;
        return true;
    }
    BehaviourTree* treeOf(Entity* entity) {
        // Null both for an entity without the component and for one whose tree is not there; a
        // dynamic_cast of the result is then null too, and the callers' checks catch it.
        BTComponent* component = entities.getComponent<BTComponent>(entity);
        return component ? component->tree : nullptr;
    }
    // Leaves the height out, so a body settling onto the ground does not count as walking.
    static float groundDistanceOf(const btVector3& a, const btVector3& b) { return std::hypot(a.x() - b.x(), a.z() - b.z()); }
    // For a level unit direction and a level unit front this is the cosine of the angle between
    // them: 1 is facing it exactly, 0.95 about 18 degrees off.
    float facingDot(Entity* entity, const btVector3& direction) {
        btVector3 front;
        entities.getComponent<TransformComponent>(entity)->getFrontFlipX(front);
        return front.x() * direction.x() + front.z() * direction.z();
    }
    // The body a character of the level walks with.
    const btConvexShape& bodyOf(Entity* entity) {
        // The entity must have a controller with a convex shape: neither is checked here. The
        // result refers to the controller's own shape, so it must not outlive the entity.
        auto* character = entities.getComponent<CharacterControllerComponent>(entity);
        return *static_cast<const btConvexShape*>(character->controller->getGhostObject()->getCollisionShape());
    }
    // The first entity found with both a behaviour and a body, or null when there is none, which
    // the caller must check.
    Entity* anyGuard() {
        for (auto [entity, component] : entities.getComponents<BTComponent>())
            if (entities.getComponent<CharacterControllerComponent>(entity)) return entity;
        return nullptr;
    }
    btVector3 positionOf(Entity* entity) {
        // Returned by value, so positions kept from before a simulation stay as they were while
        // the entity moves on.
        const btVector3& p = *entities.getComponent<TransformComponent>(entity)->getPosition();
        return btVector3(p.x(), p.y(), p.z());
    }

    EntityManager& entities = EntityManager::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();
};

}  // namespace

TEST_P(SampleLevelGuards, TheLevelsGuardsHaveTheirBehaviourOnRoutesTheyCanWalk) {
    // Filled by the first loop, then used the other way round: the entities with a behaviour are
    // looked up in it, which catches a guard the table does not know.
    std::set<Entity*> expected;
    bool lantern = false;
    for (const ExpectedGuard& g : GetParam().guards) {
        SCOPED_TRACE(g.name);
        Entity* guard = entities.findEntityByName(g.name);
        ASSERT_NE(guard, nullptr);
        expected.insert(guard);
        EXPECT_EQ(guard->tag, "ENEMY");
        auto* animation = entities.getComponent<AnimationComponent>(guard);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->getModelName(), g.character);
        lantern = lantern || animation->getLantern();
        // Fatal, since the kind chooses which tree class the branches below expect.
        ASSERT_EQ(entities.getComponent<BTComponent>(guard)->kind, g.kind);
        const btVector3 start = positionOf(guard);
        if (g.kind == patroller) {
            auto* patrol = dynamic_cast<BTPatrol*>(treeOf(guard));
            ASSERT_NE(patrol, nullptr);
            ASSERT_FALSE(patrol->waypoints.empty());
            // It walks straight from waypoint to waypoint, and round to the first again.
            EXPECT_TRUE(walkable(start, patrol->waypoints[0]));
            // The modulo closes the route: with three waypoints the last check is from 2 to (2 +
            // 1) % 3 = 0.
            for (size_t i = 0; i < patrol->waypoints.size(); ++i)
                EXPECT_TRUE(walkable(patrol->waypoints[i], patrol->waypoints[(i + 1) % patrol->waypoints.size()])) << i;
        } else {
            auto* keeper = dynamic_cast<BTGatekeeper*>(treeOf(guard));
            ASSERT_NE(keeper, nullptr);
            // The distance is the sum of the x and z differences, so 0.3 along each axis is
            // already too far.
            EXPECT_LT(manhattanDistanceXZ(keeper->postPosition, start), 0.5f) << "it starts at its post";
            EXPECT_NEAR(keeper->postDirection.length(), 1.0f, 1e-5f);
            Entity* partner = g.partner ? entities.findEntityByName(g.partner) : nullptr;
            EXPECT_EQ(keeper->partner, partner);
        }
    }
    if (std::string(GetParam().level) == "aldea") {
        EXPECT_TRUE(lantern) << "a guard carries the lantern";
    }
    // No guard of the level is left without its behaviour.
    for (auto [entity, component] : entities.getComponents<BTComponent>()) EXPECT_TRUE(expected.count(entity)) << entity->name;
    for (Entity* guard : expected) EXPECT_NE(treeOf(guard), nullptr);
}

TEST_P(SampleLevelGuards, TheNavigationGraphCoversTheGroundAndEveryEdgeCanBeWalked) {
    WaypointGraph& graph = WaypointGraph::getInstance();
    const auto& nodes = graph.getNodes();
    // Fatal also because the search further down starts from the first node, which an empty graph
    // does not have.
    ASSERT_GT(nodes.size(), 50u);
    EXPECT_NE(graph.getNode(graph.finalNodeId), nullptr);
    // A guard walking an edge brushes nothing: its body, with a little room to either side for
    // the corners it cuts, meets no wall, house, lamp or brazier between the nodes (from a
    // hand's breadth over the ground, where the paving lies, to above its head).
    Entity* guard = anyGuard();
    ASSERT_NE(guard, nullptr);
    // The cast is unchecked: it relies on the guards' bodies being capsules. One guard's radius
    // stands for them all.
    const btCapsuleShape& guardBody = static_cast<const btCapsuleShape&>(bodyOf(guard));
    const float room = guardBody.getRadius() + 0.35f;
    // Bullet takes half extents, so this cylinder is 1.6 tall and twice the room across.
    btCylinderShape body(btVector3(room, 0.8f, room));
    btCollisionWorld& world = *physics.getWorld();
    // No step has been simulated since the load, so the bounds the sweep searches by are brought
    // up to date by hand.
    world.updateAabbs();
    // An edge is stored at both its nodes, so it is met twice and swept in each direction.
    for (const auto& [id, node] : nodes)
        for (const auto& [neighbour, length] : node->neighbours) {
            const WaypointNode* other = graph.getNode(neighbour);
            ASSERT_NE(other, nullptr) << id << " -> " << neighbour;
            EXPECT_TRUE(walkable(node->position, other->position)) << id << " -> " << neighbour;
            EXPECT_FALSE(bodySweepHitsTheLevel(world, body, node->position, other->position))
                << "a guard walks " << id << " -> " << neighbour;
            // The stored length is the distance in space, height included, to within a millimetre.
            EXPECT_NEAR(length, node->position.distance(other->position), 1e-3f);
            EXPECT_TRUE(other->neighbours.count(id)) << "both ways: " << id << " -> " << neighbour;
        }
    // One piece: every node is reached from the first.
    std::set<int> reached{nodes.begin()->first};
    // A depth-first search. An id is pushed only when its insertion into the reached set is new,
    // so each node is visited once and cycles end. As edges go both ways, reaching every node from
    // one means each can reach any other.
    std::vector<int> open{nodes.begin()->first};
    while (!open.empty()) {
        const int id = open.back();
        open.pop_back();
        for (const auto& [neighbour, length] : graph.getNode(id)->neighbours)
            if (reached.insert(neighbour).second) open.push_back(neighbour);
    }
    EXPECT_EQ(reached.size(), nodes.size());
    // Where the guards and the player stand, a node is in sight.
    std::vector<btVector3> places;
    for (auto [entity, component] : entities.getComponents<BTComponent>()) {
        places.push_back(positionOf(entity));
        if (auto* patrol = dynamic_cast<BTPatrol*>(component->tree))
            places.insert(places.end(), patrol->waypoints.begin(), patrol->waypoints.end());
    }
    ASSERT_NE(World::getInstance()->player, nullptr);
    places.push_back(positionOf(World::getInstance()->player));
    for (const btVector3& place : places) {
        const int nearest = graph.findNearestNode(place);
        // Fatal, because -1 means no node was found and has no position to ask for.
        ASSERT_NE(nearest, -1);
        EXPECT_TRUE(walkable(place, graph.getNodePosition(nearest)));
    }
}

TEST_P(SampleLevelGuards, AWaypointIsInSightOfEveryPlaceAPlayerWalksTo) {
    // The ground the player walks to from its start, every metre of it: a guard chasing or
    // searching there plans its path from a waypoint it sees.
    Entity* player = World::getInstance()->player;
    ASSERT_NE(player, nullptr);
    btCollisionWorld& world = *physics.getWorld();
    world.updateAabbs();
    const std::vector<GroundCell> ground = walkableGroundFrom(world, bodyOf(player), positionOf(player), 0.95f, 1.0f, 100.0f);
    // Guards against an empty pass: a search that stopped near the player's start would leave few
    // places to check and so none unseen.
    ASSERT_GT(ground.size(), 200u);
    WaypointGraph& graph = WaypointGraph::getInstance();
    std::vector<btVector3> unseen;
    for (const GroundCell& cell : ground) {
        if (!cell.onGround) continue;
        const btVector3 place(cell.x, 1.0f, cell.z);
        const int nearest = graph.findNearestNode(place);
        // The order matters: the node's position is asked for only once -1 is ruled out. Places
        // are gathered rather than failed one by one, so a gap in the graph gives a single
        // message, with its first ten places.
        if (nearest == -1 || !walkable(place, graph.getNodePosition(nearest))) unseen.push_back(place);
    }
    std::ostringstream where;
    for (size_t i = 0; i < unseen.size() && i < 10; ++i) where << " (" << unseen[i].x() << ", " << unseen[i].z() << ")";
    EXPECT_TRUE(unseen.empty()) << unseen.size() << " places without a waypoint in sight, such as" << where.str();
}

TEST_P(SampleLevelGuards, EveryRailTheSequencesQueueIsThere) {
    const CameraRails& rails = CameraSystem::getInstance().getRails();
    for (int id : GetParam().rails) {
        SCOPED_TRACE(id);
        // Fatal, as the at() calls below throw for an id that is missing.
        ASSERT_TRUE(rails.hasRail(id));
        EXPECT_GE(rails.railPositions.at(id).size(), 4u);
        EXPECT_GE(rails.railLookAts.at(id).size(), 4u);
        EXPECT_GT(rails.railTimings.at(id).duration, 0.0f);
    }
    // With every listed rail found above and no number listed twice, equal counts mean the two
    // sets are the same.
    EXPECT_EQ(rails.railTimings.size(), GetParam().rails.size()) << "and no other";
}

TEST_P(SampleLevelGuards, TheGuardsGoAboutTheirRoutineInTheLevel) {
    std::map<Entity*, btVector3> starts;
    for (auto [entity, component] : entities.getComponents<BTComponent>()) starts[entity] = positionOf(entity);
    std::map<Entity*, float> walked;
    std::map<Entity*, btVector3> last = starts;
    // 1800 ticks of a sixtieth: 30 seconds of play.
    for (int tick = 0; tick < 60 * 30; ++tick) {
        // At most one substep, as long as the tick itself, so each call advances the physics by
        // one fixed step and the run does not depend on the machine's speed.
        physics.getWorld()->stepSimulation(step, 1, step);
        BTSystem::getInstance().update(step);
        for (auto& [entity, before] : last) {
            const btVector3 now = positionOf(entity);
            // Adds up the path tick by tick, from zero at the entity's first entry. The distance
            // from the start would not do: a patroller that has come round its route is back near
            // it.
            walked[entity] += groundDistanceOf(before, now);
            before = now;
        }
    }
    for (auto& [entity, start] : starts) {
        SCOPED_TRACE(entity->name);
        const btVector3 now = positionOf(entity);
        EXPECT_GT(now.y(), 0.0f) << "on the ground, not under it";
        EXPECT_LT(now.y(), 1.5f);
        if (auto* keeper = dynamic_cast<BTGatekeeper*>(treeOf(entity))) {
            // Looser than the 0.5 allowed at the start, leaving room for small shifts while it
            // stands.
            EXPECT_LT(manhattanDistanceXZ(now, keeper->postPosition), 1.0f) << "it keeps its post";
            EXPECT_GT(facingDot(entity, keeper->postDirection), 0.95f) << "facing its way";
        } else {
            // 0.6 a second, but for its pauses.
            EXPECT_GT(walked[entity], 8.0f);
        }
    }
}

// Runs the five tests on each of the three levels. The level's name becomes the end of the test's
// name, so it may hold only letters, digits and underscores and must differ from the others.
INSTANTIATE_TEST_SUITE_P(Levels, SampleLevelGuards, testing::ValuesIn(levels),
                         [](const testing::TestParamInfo<LevelGuards>& info) { return std::string(info.param.level); });
