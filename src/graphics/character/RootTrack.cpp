/*
 * Finds a root position by turning time into a fractional sample index and interpolating between
 * the two neighbours.
 */
#include "graphics/character/RootTrack.h"

Vector3 RootTrack::sample(float time) const {
    if (points.empty()) return Vector3();
    float x = time * samplesPerSecond;
    // Negative times are before the first sample.
    if (!(x > 0.0f)) return points.front();
    size_t last = points.size() - 1;
    if (x >= float(last)) return points.back();
    size_t i = size_t(x);
    if (i >= last) return points.back();
    // At time 0.05, x is 1.5, so the result lies halfway between points 1 and 2.
    return points[i] + (points[i + 1] - points[i]) * (x - float(i));
}
