/*
 * Maps the runtime generator linearly onto a range, using one draw per number and three per point.
 */
#include "core/RandomNumbers.h"

#include "platform/clock/Clock.h"

float randomFloat(float min, float max) {
    const float unit = static_cast<float>(platform::clock::rand()) / static_cast<float>(platform::clock::randMax);
    return min + unit * (max - min);
}

Vector3 randomPointInBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    // Separate statements fix the order of the draws; as constructor arguments they could be
    // evaluated in any order.
    const float z = randomFloat(minZ, maxZ);
    const float y = randomFloat(minY, maxY);
    const float x = randomFloat(minX, maxX);
    return Vector3(x, y, z);
}
