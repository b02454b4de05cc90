#pragma once
// One particle of an effect's pool (30 floats) and the part of it the shader reads per
// instance (its first 14 floats: position, colour, scale, frame and rotation).
#include <cstddef>
#include <cstdint>

#include "platform/math/Vectors.h"

struct Particle {
    Vector3 position{0, 0, 0};
    float red = 1, green = 1, blue = 1, alpha = 1;
    Vector3 scale{1, 1, 1};
    // A frame of the texture atlas (a whole number), or the age for the fire.
    float frame = 0;
    Vector3 rotation{0, 0, 0};
    // From the active camera's eye: the key of the far-to-near sort.
    float distance = 0;
    float age = 0;
    float life = 0;
    Vector3 velocity{0, 0, 0};
    Vector3 spin{0, 0, 0};
    // Index into the effect's bone points.
    int32_t emitIndex = 0;
    Vector3 start{0, 0, 0};
    Vector3 anchor{0, 0, 0};

    bool dead() const { return age >= life; }
};

struct ParticleInstance {
    Vector3 position{0, 0, 0};
    float red = 1, green = 1, blue = 1, alpha = 1;
    Vector3 scale{1, 1, 1};
    float frame = 0;
    Vector3 rotation{0, 0, 0};
};

static_assert(sizeof(Particle) == 30 * 4, "a particle is 30 floats");
static_assert(offsetof(Particle, emitIndex) == 23 * 4, "the emit index is the 24th float");
static_assert(sizeof(ParticleInstance) == 56, "an instance vertex is 56 bytes");
static_assert(offsetof(ParticleInstance, rotation) == offsetof(Particle, rotation),
              "an instance is the head of a particle");
