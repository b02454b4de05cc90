// Paths over the waypoint graph: the straight line when it is clear, the nearest nodes at both
// ends, the route the search meets first between them, and what happens where no node or no
// route exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/physics/PhysicsSystem.h"
#include "gameplay/ai/WaypointGraph.h"

namespace {

// Walls are vertical planes x = constant, infinitely wide and high: a segment crossing one is
// blocked.
struct Walls {
    std::vector<float> xs;
    // Lines tested so far.
    mutable int tests = 0;
    bool blocks(const btVector3& from, const btVector3& to) const {
        ++tests;
        for (float x : xs)
            if ((from.x() - x) * (to.x() - x) < 0) return true;
        return false;
    }
};

class WaypointGraphTest : public ::testing::Test {
protected:
    WaypointGraph graph{[this](const btVector3& from, const btVector3& to) { return walls.blocks(from, to); }};
    Walls walls;

    void node(int id, float x, float z, float y = 0) { ASSERT_TRUE(graph.addNode(id, btVector3(x, y, z))); }
    void edge(int from, int to, float length) { ASSERT_TRUE(graph.addEdge(from, to, length)); }
    std::vector<int> ids(const WaypointPath& path) {
        std::vector<int> found;
        for (const btVector3& point : path) {
            int id = -1;
            for (const auto& [nodeId, n] : graph.getNodes())
                if (n->position == point) id = nodeId;
            found.push_back(id);
        }
        return found;
    }
};

TEST_F(WaypointGraphTest, AClearLineIsTheWholePathEvenWhereNodesStand) {
    node(1, 0, 0);
    node(2, 10, 0);
    edge(1, 2, 10);
    WaypointPath path{btVector3(-1, -1, -1)};
    const btVector3 to(8, 0, 1);
    graph.requestPath(btVector3(1, 0, 1), to, path);
    ASSERT_EQ(path.size(), 2u) << "a clear line appends to what the path held";
    EXPECT_EQ(path.back(), to);
}

TEST_F(WaypointGraphTest, FindPathExpandsNodesInTheOrderItReachesThem) {
    const struct {
        const char* name;
        std::vector<std::vector<float>> edges;  // from, to, length
        int start, goal;
        bool found;
        std::vector<int> route;
    } cases[] = {
        // Node 2 is queued (5) before node 3 (1), removed first and closed with parent 1; the
        // shorter 1-3-2 reaches it only once it is closed.
        {"a long direct edge met before a short detour", {{1, 2, 5}, {1, 3, 1}, {3, 2, 1}}, 1, 2, true, {1, 2}},
        // Node 3 is queued at 5, improved to 2 through node 2 before it is removed, queued again;
        // its first removal expands it with parent 2, the second is skipped.
        {"a queued node improved before its removal", {{1, 2, 1}, {1, 3, 5}, {2, 3, 1}, {3, 4, 1}}, 1, 4, true,
         {1, 2, 3, 4}},
        // Both routes to node 2 cost 2: only a strictly shorter one replaces the parent found first.
        {"equal routes keep the first", {{1, 3, 1}, {1, 4, 1}, {3, 2, 1}, {4, 2, 1}}, 1, 2, true, {1, 3, 2}},
        {"a route of 999 units and more", {{1, 3, 600}, {3, 2, 600}}, 1, 2, true, {1, 3, 2}},
        {"a single edge of 999 units", {{1, 2, 999}}, 1, 2, true, {1, 2}},
        {"start equal to goal", {{1, 2, 1}}, 2, 2, true, {2}},
        {"edges run one way only", {{1, 2, 1}, {2, 3, 1}}, 3, 1, false, {}},
        {"no edges at all", {}, 1, 3, false, {}},
        {"an edge to a node the graph lacks", {{1, 7, 1}, {1, 3, 4}, {3, 2, 4}}, 1, 2, true, {1, 3, 2}},
        {"an unknown start", {{1, 2, 1}}, 9, 2, false, {}},
        {"an unknown goal", {{1, 2, 1}}, 1, 9, false, {}},
        {"a cycle", {{1, 3, 1}, {3, 1, 1}, {3, 2, 1}, {2, 3, 1}}, 1, 2, true, {1, 3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        graph.clear();
        node(1, 0, 0);
        node(2, 10, 0);
        node(3, 5, 5);
        node(4, 5, -5);
        for (const auto& e : c.edges) graph.addEdge(int(e[0]), int(e[1]), e[2]);
        WaypointPath path{btVector3(99, 99, 99)};
        EXPECT_EQ(graph.findPath(c.start, c.goal, path), c.found);
        EXPECT_EQ(ids(path), c.route);
    }
}

TEST_F(WaypointGraphTest, ABlockedLineGoesOverTheGraphFromTheNearestNodesToTheGoal) {
    node(1, 0, 0);
    node(2, 2, 6);
    node(3, 8, 6);
    node(4, 10, 0);
    edge(1, 2, 6);
    edge(2, 3, 6);
    edge(3, 4, 6);
    walls.xs = {5.5f};  // between node 2 and node 3, and between start and goal
    WaypointPath path{btVector3(99, 99, 99)};
    const btVector3 from(0.5f, 0, 0.5f), to(10.5f, 0, 0.5f);
    graph.requestPath(from, to, path);
    ASSERT_EQ(path.size(), 5u);
    EXPECT_EQ(ids(path), (std::vector<int>{1, 2, 3, 4, -1})) << "the old contents are replaced";
    EXPECT_EQ(path.back(), to);

    // The nodes sit on one side of the graph only: no route, so the path is left empty.
    graph.clear();
    node(1, 0, 0);
    node(4, 10, 0);
    edge(4, 1, 10);
    path = {btVector3(99, 99, 99)};
    graph.requestPath(from, to, path);
    EXPECT_TRUE(path.empty()) << "no route joins the two nodes: not even the goal, which is behind the wall";

    // No node near the start: the path is left as it was.
    path = {btVector3(99, 99, 99)};
    graph.requestPath(btVector3(-40, 0, 0), to, path);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path.front(), btVector3(99, 99, 99));
    graph.requestPath(from, btVector3(60, 0, 0), path);
    EXPECT_EQ(path.size(), 1u) << "nor near the goal";

    // Both ends nearest to one node: that node, then the goal.
    graph.clear();
    node(3, 5, 0);
    path = {btVector3(99, 99, 99)};
    graph.requestPath(from, to, path);
    EXPECT_EQ(ids(path), (std::vector<int>{3, -1}));
    EXPECT_EQ(path.back(), to);
}

TEST_F(WaypointGraphTest, TheNearestNodeIsWithin25GroundUnitsAndPrefersOneInSight) {
    // The range is inclusive and measured |dx| + |dz|; height does not count.
    node(1, 10, 15);
    EXPECT_EQ(graph.findNearestNode(btVector3(0, 0, 0)), 1);
    EXPECT_EQ(graph.findNearestNode(btVector3(0, 0, -0.01f)), -1);
    EXPECT_EQ(graph.findNearestNode(btVector3(10, -500, 15)), 1);
    EXPECT_EQ(graph.findNearestNode(btVector3(10, 5000, 15)), 1);

    // A node in sight at 10 beats a hidden one at 2; with none in sight the closest is taken.
    graph.clear();
    walls.xs = {1};
    node(5, 2, 0);
    node(6, -10, 0);
    EXPECT_EQ(graph.findNearestNode(btVector3(0, 0, 0)), 6);
    walls.xs = {1, -5};
    EXPECT_EQ(graph.findNearestNode(btVector3(0, 0, 0)), 5);

    // On equal distances the lower id wins, in sight or not.
    graph.clear();
    walls.xs = {};
    node(8, 3, 0);
    node(7, -3, 0);
    node(9, 0, 3);
    EXPECT_EQ(graph.findNearestNode(btVector3(0, 0, 0)), 7);
    walls.xs = {-1, 1};
    EXPECT_EQ(graph.findNearestNode(btVector3(0, 0, 0)), 9) << "the one node in sight";
    graph.addNode(10, btVector3(0, 0, 3));
    EXPECT_EQ(graph.findNearestNode(btVector3(0, 0, 0)), 9);
    graph.clear();
    EXPECT_EQ(graph.findNearestNode(btVector3(0, 0, 0)), -1) << "an empty graph";
}

TEST_F(WaypointGraphTest, TheNearestNodeInSightIsFoundTestingLinesFromTheNearestOutward) {
    // Nodes 2, 4 and 6 away along +x, 3, 5, 7 and 9 away along -x, and one beyond the range.
    for (int i = 0; i < 3; ++i) node(10 + i, 2.0f + 2.0f * float(i), 0);
    for (int i = 0; i < 4; ++i) node(20 + i, -3.0f - 2.0f * float(i), 0);
    node(30, 30, 0);
    struct Case {
        const char* name;
        std::vector<float> walls;
        int nearest, lines;
    } cases[] = {
        {"the nearest in sight", {}, 10, 1},
        {"the nearer side hidden", {1}, 20, 2},
        {"none in sight: the nearest of all", {1, -2}, 10, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walls.xs = c.walls;
        walls.tests = 0;
        EXPECT_EQ(graph.findNearestNode(btVector3(0, 0, 0)), c.nearest);
        EXPECT_EQ(walls.tests, c.lines) << "lines tested";
    }
}

TEST_F(WaypointGraphTest, AStepTowardTheNearestNodeAndThePositionsOfUnknownIds) {
    node(1, 3, 4, 0);
    btVector3 out;
    graph.stepTowardNearestNode(btVector3(0, 0, 0), 1.5f, &out);
    EXPECT_NEAR(out.x(), 0.9f, 1e-6f);
    EXPECT_NEAR(out.y(), 0.0f, 1e-6f);
    EXPECT_NEAR(out.z(), 1.2f, 1e-6f);
    // No node in range, or standing on the node: the point itself, and never a division by 0.
    graph.stepTowardNearestNode(btVector3(40, 1, 40), 1.5f, &out);
    EXPECT_EQ(out, btVector3(40, 1, 40));
    graph.stepTowardNearestNode(btVector3(3, 0, 4), 1.5f, &out);
    EXPECT_EQ(out, btVector3(3, 0, 4));

    EXPECT_EQ(graph.getNodePosition(1), btVector3(3, 0, 4));
    EXPECT_EQ(graph.getNodePosition(1).w(), 0.0f);
    EXPECT_EQ(graph.getNodePosition(42), btVector3(0, 0, 0));
}

TEST_F(WaypointGraphTest, TheFirstNodeOfAnIdAndTheFirstEdgeBetweenTwoNodesStay) {
    node(1, 1, 1);
    EXPECT_FALSE(graph.addNode(1, btVector3(5, 5, 5)));
    EXPECT_EQ(graph.getNodePosition(1), btVector3(1, 0, 1));
    graph.addNode(2, btVector3(0, 0, 0));
    EXPECT_TRUE(graph.addEdge(1, 2, 3));
    EXPECT_FALSE(graph.addEdge(1, 2, 9));
    EXPECT_EQ(graph.getNode(1)->neighbours.at(2), 3.0f);
    EXPECT_FALSE(graph.addEdge(5, 2, 1)) << "from a node the graph lacks";
    graph.finalNodeId = 2;
    graph.clear();
    EXPECT_TRUE(graph.getNodes().empty());
    EXPECT_EQ(graph.finalNodeId, 2) << "the final node id survives the emptying";
}

TEST_F(WaypointGraphTest, DebugLinesStepTheEdgeHeightSoBothDirectionsOfAnEdgeShow) {
    node(1, 0, 0);
    node(2, 4, 0);
    edge(1, 2, 4);
    edge(2, 1, 4);
    const auto lines = graph.debugLines(0xFFFFFF00, 0xFF00FF00);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].from, btVector3(0, 0, 0));
    EXPECT_EQ(lines[0].to, btVector3(0, 1, 0));
    EXPECT_EQ(lines[0].colour, 0xFFFFFF00u);
    EXPECT_EQ(lines[1].from.y(), 0.0f);
    EXPECT_EQ(lines[1].to, btVector3(4, 0, 0));
    EXPECT_EQ(lines[1].colour, 0xFF00FF00u);
    EXPECT_EQ(lines[3].from, btVector3(4, 0.03f, 0)) << "the way back is drawn a step higher";
    EXPECT_EQ(lines[3].to, btVector3(0, 0.03f, 0));

    // Over many edges the height turns back once it leaves 0..1.
    graph.clear();
    for (int i = 0; i < 60; ++i) node(i, float(i), 0);
    for (int i = 0; i + 1 < 60; ++i) edge(i, i + 1, 1);
    float highest = 0;
    for (const WaypointLine& line : graph.debugLines(1, 2))
        if (line.colour == 2) {
            highest = std::max(highest, line.from.y());
            EXPECT_GE(line.from.y(), -0.031f);
        }
    EXPECT_GT(highest, 1.0f);
    EXPECT_LT(highest, 1.04f);

    const WaypointPath path{btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(1, 0, 2)};
    const auto pathLines = WaypointGraph::pathLines(path, 0.25f, 7);
    ASSERT_EQ(pathLines.size(), 4u) << "a segment and a tick for every point but the last";
    EXPECT_EQ(pathLines[0].from, btVector3(0, 0.25f, 0));
    EXPECT_EQ(pathLines[0].to, btVector3(1, 0.25f, 0));
    EXPECT_EQ(pathLines[1].to, btVector3(0, 0.75f, 0));
    EXPECT_EQ(pathLines[3].from, btVector3(1, 0.25f, 0));
    EXPECT_TRUE(WaypointGraph::pathLines(WaypointPath{btVector3(1, 1, 1)}, 0, 7).empty());
}

TEST(GameWaypointGraph, WallsOfThePhysicsWorldBlockTheLineAndCharactersDoNot) {
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    WaypointGraph& graph = WaypointGraph::getInstance();
    graph.clear();
    graph.addNode(1, btVector3(0, 0, 6));
    graph.addNode(2, btVector3(10, 0, 6));
    graph.addEdge(1, 2, 10);
    btTransform at;
    at.setIdentity();
    at.setOrigin(btVector3(5, 0, 0));
    // A character standing between the ends does not turn the walk aside.
    physics.createCharacterController(at, btVector3(0, 0, 0), btVector3(0.5f, 1, 0.5f),
                                      PhysicsSystem::characterGroup, -1, 1);
    WaypointPath path;
    const btVector3 from(0, 0, 0), to(10, 0, 0);
    graph.requestPath(from, to, path);
    EXPECT_EQ(path, WaypointPath{to});

    // A wall does; the way round it goes over the two nodes beyond its end.
    physics.createBox(at, btVector3(0, 0, 0), btVector3(0.5f, 2, 4), 0);
    path.clear();
    graph.requestPath(from, to, path);
    EXPECT_EQ(path, (WaypointPath{btVector3(0, 0, 6), btVector3(10, 0, 6), to}));
    physics.clear();
}

}  // namespace
