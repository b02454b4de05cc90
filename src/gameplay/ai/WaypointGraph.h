#pragma once
// The level's waypoint graph and the paths found over it. A path request walks straight to the
// goal when nothing stands in the way; otherwise it goes over the graph from the node nearest
// the start to the node nearest the goal, then on to the goal. Nearest means the closest node
// within 25 units of ground (Manhattan) distance, preferring one that can be seen from the
// point.
//
// What stands in the way is asked of a line test, the physics world's movement ray (which
// ignores the characters) in the game; a graph made for a test or a tool may bring its own.
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "gameplay/ai/WaypointNode.h"

// Points consumed from the front by the character that follows them.
using WaypointPath = std::deque<btVector3>;

// One debug line, both ends in one colour.
struct WaypointLine {
    btVector3 from, to;
    uint32_t colour;
};

class WaypointGraph {
public:
    // True when the straight segment from -> to is blocked.
    using LineTest = std::function<bool(const btVector3& from, const btVector3& to)>;

    // Nodes farther than this (ground Manhattan distance) are never the nearest node.
    static constexpr float nearestNodeRange = 25.0f;

    // The game's graph, tested against the physics world.
    static WaypointGraph& getInstance();

    explicit WaypointGraph(LineTest lineBlocked);
    ~WaypointGraph();

    WaypointGraph(const WaypointGraph&) = delete;
    WaypointGraph& operator=(const WaypointGraph&) = delete;

    // A clear line appends the goal alone. Otherwise the route between the two nearest nodes
    // replaces the path's contents and the goal is appended; when either end has no node near
    // enough the path is left as it was, and when no route joins them the path is left empty.
    void requestPath(const btVector3& from, const btVector3& to, WaypointPath& path);
    // The nearest node to the point, or -1 when none is within range. Lines are tested from the
    // nearest node outward and only until one is clear.
    int findNearestNode(const btVector3& point) const;
    // Replaces the path's contents with the node positions of a route from start to goal (the
    // one point of the node when they are the same). The search expands nodes in the order it
    // reaches them and settles each node at its first expansion, so the route found is the one
    // met first, not always the shortest. False, with an empty path, when either id is unknown
    // or no route leads from start to goal.
    bool findPath(int startId, int goalId, WaypointPath& path);
    // The point `distance` from `from` toward its nearest node; `from` itself when there is no
    // node within range or the node stands exactly there.
    void stepTowardNearestNode(const btVector3& from, float distance, btVector3* out) const;
    // The node's position; the origin for an id the graph does not hold.
    const btVector3& getNodePosition(int id) const;

    // Adds a node unless the id is taken (the first node of an id stays). True when added.
    bool addNode(int id, const btVector3& position);
    // Adds the one-way edge unless the node is unknown or already has that neighbour (the
    // first length stays). True when added.
    bool addEdge(int fromId, int toId, float length);
    const WaypointNode* getNode(int id) const;
    const std::map<int, std::unique_ptr<WaypointNode>>& getNodes() const { return nodes; }
    // Frees every node; the final node id stays.
    void clear();

    // The nodes as vertical ticks, each edge as a line at a height that steps up and down from
    // edge to edge, so the two directions of a two-way edge are told apart.
    void renderDebug(uint32_t nodeColour, uint32_t edgeColour) const;
    // The path raised by yOffset, with a tick 0.5 high at every point but the last.
    static void renderPath(WaypointPath path, float yOffset, uint32_t colour);
    // The lines the two above draw, in drawing order.
    std::vector<WaypointLine> debugLines(uint32_t nodeColour, uint32_t edgeColour) const;
    static std::vector<WaypointLine> pathLines(const WaypointPath& path, float yOffset, uint32_t colour);

    // The node the crow flies to, -1 when no file marked one.
    int finalNodeId = -1;

private:
    // A node within range of the point findNearestNode looks from.
    struct Nearby {
        float distance;
        int id;
        const btVector3* position;
    };

    std::map<int, std::unique_ptr<WaypointNode>> nodes;
    LineTest lineBlocked_;
    // findNearestNode's list of the nodes in range, kept between calls to spare its allocation.
    mutable std::vector<Nearby> nearbyScratch_;
};
