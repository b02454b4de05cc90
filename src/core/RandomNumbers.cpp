#include "core/RandomNumbers.h"

#include "platform/clock/Clock.h"

float randomFloat(float min, float max) {
    const float unit = static_cast<float>(platform::clock::rand()) / static_cast<float>(platform::clock::randMax);
    return min + unit * (max - min);
}
