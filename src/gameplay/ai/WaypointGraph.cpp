#include "gameplay/ai/WaypointGraph.h"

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
    int closest = -1, closestVisible = -1;
    float closestDistance = 999.0f, closestVisibleDistance = 999.0f;
    for (const auto& [id, node] : nodes) {
        const float d = manhattanDistanceXZ(point, node->position);
        if (!(d <= nearestNodeRange)) continue;
        // On equal distances the lower id, met first, stays.
        if (d < closestDistance) {
            closestDistance = d;
            closest = id;
        }
        const bool visible = !lineBlocked_ || !lineBlocked_(point, node->position);
        if (visible && d < closestVisibleDistance) {
            closestVisibleDistance = d;
            closestVisible = id;
        }
    }
    return closestVisible != -1 ? closestVisible : closest;
}

bool WaypointGraph::findPath(int startId, int goalId, WaypointPath& path) {
    path.clear();
    if (!nodes.count(startId) || !nodes.count(goalId)) return false;
    // Route lengths add up in double, so that long edges cannot overflow into "unreachable";
    // each node keeps its own as a float.
    const double unreached = std::numeric_limits<double>::infinity();
    std::map<int, double> cost;
    for (auto& [id, node] : nodes) {
        cost[id] = unreached;
        node->cost = float(unreached);
        node->parent = -1;
    }
    // Shortest routes first: the open set is ordered by route length, then by id, so equal
    // routes resolve the same way every time.
    cost[startId] = 0;
    std::set<std::pair<double, int>> open{{0.0, startId}};
    std::set<int> closed;
    while (!open.empty()) {
        const int e = open.begin()->second;
        open.erase(open.begin());
        if (!closed.insert(e).second) continue;
        WaypointNode* expanded = nodes.at(e).get();
        expanded->cost = float(cost[e]);
        if (e == goalId) break;
        for (const auto& [n, w] : expanded->neighbours) {
            auto neighbour = nodes.find(n);
            if (neighbour == nodes.end() || closed.count(n)) continue;
            // A length that is not a number, or negative, would break the order of the search.
            if (!(w >= 0)) continue;
            const double through = cost[e] + double(w);
            double& known = cost[n];
            if (through < known) {
                open.erase({known, n});
                known = through;
                neighbour->second->parent = e;
                neighbour->second->cost = float(through);
                open.insert({through, n});
            }
        }
    }
    if (!closed.count(goalId)) return false;
    // The parent chain leads back from the goal to the start.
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
