/*
 * Turns the waypoint graph and a found path into coloured debug lines. debugLines and pathLines
 * build the lists without drawing, and renderDebug and renderPath hand those lists to
 * drawDebugLine in order, so the picture matches what the list functions return.
 */
#include "core/DrawingHelpers.h"
#include "gameplay/ai/WaypointGraph.h"

namespace {

btVector3 raised(const btVector3& point, float height) {
    return btVector3(point.x(), point.y() + height, point.z());
}

}  // namespace

std::vector<WaypointLine> WaypointGraph::debugLines(uint32_t nodeColour, uint32_t edgeColour) const {
    std::vector<WaypointLine> lines;
    // The edge height walks between 0 and 1 across the whole graph.
    float h = 0, step = 0.03f;
    for (const auto& [id, node] : nodes) {
        lines.push_back({node->position, raised(node->position, 1), nodeColour});
        for (const auto& [neighbourId, length] : node->neighbours) {
            (void)length;
            const WaypointNode* neighbour = getNode(neighbourId);
            if (neighbour) lines.push_back({raised(node->position, h), raised(neighbour->position, h), edgeColour});
            // The height moves on even when the neighbour is not in the graph and no line was
            // added. It passes the limit by one step before turning: after 34 edges h is about
            // 1.02, the step becomes -0.03, and the edge after next is drawn near 0.99.
            h += step;
            if (h > 1 || h < 0) step = -step;
        }
    }
    return lines;
}

std::vector<WaypointLine> WaypointGraph::pathLines(const WaypointPath& path, float yOffset, uint32_t colour) {
    std::vector<WaypointLine> lines;
    // Comparing i + 1 with the size keeps an empty path from wrapping an unsigned size - 1. Three
    // points give four lines, a single point none.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        lines.push_back({raised(path[i], yOffset), raised(path[i + 1], yOffset), colour});
        lines.push_back({raised(path[i], yOffset), raised(path[i], yOffset + 0.5f), colour});
    }
    return lines;
}

void WaypointGraph::renderDebug(uint32_t nodeColour, uint32_t edgeColour) const {
    for (const WaypointLine& line : debugLines(nodeColour, edgeColour)) drawDebugLine(line.from, line.to, line.colour);
}

void WaypointGraph::renderPath(WaypointPath path, float yOffset, uint32_t colour) {
    for (const WaypointLine& line : pathLines(path, yOffset, colour)) drawDebugLine(line.from, line.to, line.colour);
}
