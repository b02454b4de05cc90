#pragma once
// One waypoint of the navigation graph: where it stands, the nodes reachable from it in one
// straight walk with the length of each walk, and the scratch fields of the latest search.
#include <LinearMath/btVector3.h>

#include <map>

struct WaypointNode {
    // x, y, z from the navigation file, w 0.
    btVector3 position{0, 0, 0};
    // Neighbour id -> edge length. Edges are one-way.
    std::map<int, float> neighbours;
    // Predecessor on the best route the latest search found, -1 for none.
    int parent = -1;
    // Length of that route; -1 before any search.
    float cost = -1.0f;
};
