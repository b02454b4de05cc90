#include "graphics/character/TwoBoneIkSolver.h"

#include <algorithm>
#include <cmath>

#include "graphics/character/CharacterMath.h"

namespace {

float lengthOf(const CalVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void TwoBoneIkSolver::setup(const CalVector& upper, const CalVector& middle, const CalVector& lower) {
    CalVector first = middle - upper, second = lower - middle;
    upperLength = lengthOf(first);
    lowerLength = lengthOf(second);
    bendAxis = second % first;
    // A straight arm has no bend of its own: any axis across it will do.
    if (!normaliseSafely(bendAxis)) bendAxis = perpendicularTo(lengthOf(first) > 0.0f ? first : second);
    joint = middle;
    status = Solved;
}

void TwoBoneIkSolver::solve() {
    distance = lengthOf(end - start);
    if (distance == 0.0f) {
        status = ZeroDistance;
        return;
    }
    if (distance > upperLength + lowerLength) {
        status = OutOfReach;
        return;
    }
    status = Solved;
    // The limb folds no closer than the difference of its bones.
    float reach = std::max(distance, std::fabs(upperLength - lowerLength));
    along = (reach * reach + upperLength * upperLength - lowerLength * lowerLength) / (2.0f * reach);
    offset = std::sqrt(std::max(upperLength * upperLength - along * along, 0.0f));
    CalVector u = end - start;
    u /= distance;
    CalVector v = bendAxis % u;
    if (!normaliseSafely(v)) v = perpendicularTo(u);
    joint = start + u * along + v * offset;
}
