#pragma once
// Random numbers in a range, from the runtime's 15-bit generator.
#include "platform/math/Vectors.h"

// min + rand() / 32767 * (max - min): reaches max exactly when rand() gives 32767.
float randomFloat(float min, float max);

// A point of the box, each axis as randomFloat over its own range; drawn z first, then y, then x.
Vector3 randomPointInBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
