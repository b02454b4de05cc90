// Feeds arbitrary bytes to the navigation file reader, then asks the graph it built for nearest
// nodes and paths. Checks what the graph promises: a route found by findPath runs from the start
// node to the goal node along edges of the graph, is never shorter than the shortest route, and
// findPath fails exactly when the goal cannot be reached (both checked against an exhaustive
// relaxation); a path request gives the goal alone on a clear line and otherwise a route ending
// at the goal, or nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gameplay/ai/NavigationManager.h"
#include "gameplay/ai/WaypointGraph.h"

// Developer messages go nowhere here.
void debugPrintf(const char*, ...) {}

namespace {

// The cost of the shortest route from start to every node, by relaxing every edge until
// nothing changes (lengths are never negative, so this settles).
std::map<int, double> shortestCosts(const WaypointGraph& graph, int start) {
    std::map<int, double> cost;
    for (const auto& [id, node] : graph.getNodes()) cost[id] = std::numeric_limits<double>::infinity();
    cost[start] = 0;
    for (size_t round = 0; round <= graph.getNodes().size(); ++round) {
        bool changed = false;
        for (const auto& [id, node] : graph.getNodes())
            for (const auto& [n, w] : node->neighbours)
                if (cost.count(n) && cost[id] + w < cost[n]) {
                    cost[n] = cost[id] + w;
                    changed = true;
                }
        if (!changed) break;
    }
    return cost;
}

void checkRoute(WaypointGraph& graph, int start, int goal) {
    WaypointPath path{btVector3(1, 2, 3)};
    const bool found = graph.findPath(start, goal, path);
    const std::map<int, double> best = shortestCosts(graph, start);
    if (found != std::isfinite(best.at(goal))) std::abort();
    if (!found) {
        if (!path.empty()) std::abort();
        return;
    }
    if (path.empty() || path.front() != graph.getNodePosition(start) || path.back() != graph.getNodePosition(goal))
        std::abort();
    // Walk the parent chain the path was made from and add up its lengths.
    double length = 0;
    int id = goal;
    size_t points = 1;
    while (id != start) {
        const int parent = graph.getNode(id)->parent;
        const WaypointNode* from = graph.getNode(parent);
        if (!from || !from->neighbours.count(id)) std::abort();
        length += from->neighbours.at(id);
        id = parent;
        if (++points > path.size()) std::abort();
    }
    if (points != path.size()) std::abort();
    // The search settles each node at its first removal, so its route need not be the shortest
    // one; it is never shorter than the shortest (float sums may differ in the last places).
    if (length < best.at(goal) * (1 - 1e-4) - 1e-3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte places a wall at x = (byte - 128) / 8 and sets the chunk size.
    const float wall = (float(data[0]) - 128.0f) / 8.0f;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    WaypointGraph graph([wall](const btVector3& from, const btVector3& to) {
        return (from.x() - wall) * (to.x() - wall) < 0;
    });
    NavigationManager reader(graph);
    reader.setChunkSize(1 + data[0] % 32);
    std::istringstream stream(input);
    reader.xmlParseStream(stream, "fuzz");

    std::vector<int> ids;
    for (const auto& [id, node] : graph.getNodes()) {
        ids.push_back(id);
        if (!std::isfinite(node->position.x()) || !std::isfinite(node->position.y()) ||
            !std::isfinite(node->position.z()) || node->position.w() != 0)
            std::abort();
        for (const auto& [n, w] : node->neighbours)
            if (!(w >= 0) || !std::isfinite(w)) std::abort();
    }
    if (ids.size() > 40) ids.resize(40);
    for (int start : ids)
        for (int goal : ids) checkRoute(graph, start, goal);

    // Path requests between points around the nodes.
    for (size_t i = 0; i + 1 < ids.size() && i < 8; ++i) {
        const btVector3 from = graph.getNodePosition(ids[i]) + btVector3(0.5f, 0, -0.5f);
        const btVector3 to = graph.getNodePosition(ids[i + 1]) + btVector3(-0.5f, 0, 0.5f);
        WaypointPath path;
        graph.requestPath(from, to, path);
        const bool blocked = (from.x() - wall) * (to.x() - wall) < 0;
        if (!blocked && (path.size() != 1 || path.back() != to)) std::abort();
        if (blocked && !path.empty() && path.back() != to) std::abort();
        const int nearest = graph.findNearestNode(from);
        if (nearest != -1 && !graph.getNode(nearest)) std::abort();
        btVector3 step;
        graph.stepTowardNearestNode(from, 1.5f, &step);
        if (!std::isfinite(step.x()) || !std::isfinite(step.y()) || !std::isfinite(step.z())) std::abort();
    }
    return 0;
}
