#include "gameplay/ai/WaypointGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "core/math/DirectionHelpers.h"

WaypointGraph::WaypointGraph(LineTest lineBlocked) : lineBlocked_(std::move(lineBlocked)) {}

WaypointGraph::~WaypointGraph() = default;

bool WaypointGraph::addNode(int id, const btVector3& position) {
    if (nodes.count(id)) return false;
    auto node = std::make_unique<WaypointNode>();
    node->position = btVector3(position.x(), position.y(), position.z());
    node->position.setW(0);
    nodes.emplace(id, std::move(node));
    return true;
}

bool WaypointGraph::addEdge(int fromId, int toId, float length) {
    auto found = nodes.find(fromId);
    if (found == nodes.end()) return false;
    return found->second->neighbours.emplace(toId, length).second;
}

const WaypointNode* WaypointGraph::getNode(int id) const {
    auto found = nodes.find(id);
    return found == nodes.end() ? nullptr : found->second.get();
}

void WaypointGraph::clear() { nodes.clear(); }

const btVector3& WaypointGraph::getNodePosition(int id) const {
    static const btVector3 origin(0, 0, 0);
    const WaypointNode* node = getNode(id);
    return node ? node->position : origin;
}

void WaypointGraph::requestPath(const btVector3& from, const btVector3& to, WaypointPath& path) {
    if (!lineBlocked_ || !lineBlocked_(from, to)) {
        path.push_back(to);
        return;
    }
    const int start = findNearestNode(from);
    const int goal = findNearestNode(to);
    if (start == -1 || goal == -1) return;
    if (findPath(start, goal, path)) path.push_back(to);
}

int WaypointGraph::findNearestNode(const btVector3& point) const {
    // The nodes in range, nearest first and the lower id first on equal distances: the first of
    // them in sight is the nearest one in sight, and the first of all the nearest one, so the
    // lines are tested in that order only until one is clear.
    nearbyScratch_.clear();
    for (const auto& [id, node] : nodes) {
        const float d = manhattanDistanceXZ(point, node->position);
        if (d <= nearestNodeRange) nearbyScratch_.push_back({d, id, &node->position});
    }
    if (nearbyScratch_.empty()) return -1;
    std::sort(nearbyScratch_.begin(), nearbyScratch_.end(), [](const Nearby& a, const Nearby& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.id < b.id);
    });
    for (const Nearby& candidate : nearbyScratch_)
        if (!lineBlocked_ || !lineBlocked_(point, *candidate.position)) return candidate.id;
    return nearbyScratch_.front().id;
}

bool WaypointGraph::findPath(int startId, int goalId, WaypointPath& path) {
    path.clear();
    if (!nodes.count(startId) || !nodes.count(goalId)) return false;
    // Every node starts unreached; an infinite cost lets a route of any length through.
    for (auto& [id, node] : nodes) {
        node->cost = std::numeric_limits<float>::infinity();
        node->parent = -1;
    }
    nodes.at(startId)->cost = 0.0f;
    // Nodes are expanded in the order they were reached. A node may be queued more than once;
    // its first removal closes it, and a closed node is never improved.
    std::deque<int> queue{startId};
    std::set<int> closed;
    while (!queue.empty()) {
        const int e = queue.front();
        queue.pop_front();
        if (!closed.insert(e).second) continue;
        const WaypointNode& expanded = *nodes.at(e);
        for (const auto& [n, w] : expanded.neighbours) {
            auto neighbour = nodes.find(n);
            if (neighbour == nodes.end() || closed.count(n)) continue;
            WaypointNode& reached = *neighbour->second;
            if (reached.cost > expanded.cost + w) {
                reached.cost = expanded.cost + w;
                reached.parent = e;
                queue.push_back(n);
            }
        }
    }
    // The parent chain leads back from the goal to the start; a goal never reached has none.
    if (goalId != startId && nodes.at(goalId)->parent == -1) return false;
    for (int id = goalId; id != startId; id = nodes.at(id)->parent) path.push_front(nodes.at(id)->position);
    path.push_front(nodes.at(startId)->position);
    return true;
}

void WaypointGraph::stepTowardNearestNode(const btVector3& from, float distance, btVector3* out) const {
    if (!out) return;
    *out = from;
    const int nearest = findNearestNode(from);
    if (nearest == -1) return;
    const btVector3& p = getNodePosition(nearest);
    const btVector3 toward(p.x() - from.x(), p.y() - from.y(), p.z() - from.z());
    const float length = toward.length();
    if (!(length > 0)) return;
    const btVector3 step = toward / length * distance;
    *out = btVector3(from.x() + step.x(), from.y() + step.y(), from.z() + step.z());
    out->setW(from.w());
}
