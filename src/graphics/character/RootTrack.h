#pragma once
// The root motion of one animation: where its root bone has travelled, sampled 30 times a second
// from time 0. The character takes this travel out of the skeleton and moves its entity instead.
#include <string>
#include <vector>

#include "platform/math/Vectors.h"

struct RootTrack {
    static constexpr float samplesPerSecond = 30.0f;

    // The point at a time: the last point from the last sample on, otherwise the straight line
    // between the two samples around the time. A track without points stands still at the origin.
    Vector3 sample(float time) const;

    std::string name;
    std::vector<Vector3> points;
};
