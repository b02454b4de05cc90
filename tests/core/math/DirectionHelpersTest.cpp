/*
 * Checks the helpers that turn yaw and pitch into directions and back, and the small ones for the
 * ground plane. Yaw 0 faces +z and a quarter turn faces +x, the opposite sign to the transform's
 * yawTo; positive pitch looks up.
 */
#include <gtest/gtest.h>

#include "../../platform/math/MathExpect.h"
#include "core/math/DirectionHelpers.h"

TEST(DirectionHelpers, YawZeroFacesPositiveZ) {
    expectNear(directionFromYaw(0.0f), Vector3(0, 0, 1));
    expectNear(directionFromYaw(mathPi / 2), Vector3(1, 0, 0));
    expectNear(directionFromYawPitch(0.0f, mathPi / 2), Vector3(0, 1, 0));
    expectNear(directionFromYawPitch(-mathPi / 2, 0.0f), Vector3(-1, 0, 0));
}

TEST(DirectionHelpers, YawPitchRoundTripsInsideItsRange) {
    // The float nearest pi lies just above pi, outside the range, so the top case stays below it.
    const float yaws[] = {-3.14159f, -mathPi / 2, -0.3f, 0.0f, 0.7f, 2.0f, 3.14159f};
    // The pitches stop short of a quarter turn, where the direction is vertical and no longer
    // carries a yaw.
    const float pitches[] = {-1.5f, -0.6f, 0.0f, 0.25f, 1.2f, 1.5f};
    for (float yaw : yaws) {
        for (float pitch : pitches) {
            float backYaw = 0, backPitch = 0;
            yawPitchFromDirection(directionFromYawPitch(yaw, pitch), backYaw, backPitch);
            EXPECT_NEAR(backYaw, yaw, 1e-5f) << "yaw " << yaw << " pitch " << pitch;
            EXPECT_NEAR(backPitch, pitch, 1e-5f) << "yaw " << yaw << " pitch " << pitch;
        }
    }
}

// The direction need not have unit length: the level part is 5 long and the height 5 * sqrt(2), so
// their ratio alone sets the pitch.
TEST(DirectionHelpers, YawPitchOfAScaledDirection) {
    float yaw = 0, pitch = 0;
    yawPitchFromDirection(Vector3(-5, 5 * std::sqrt(2.0f), 0), yaw, pitch);
    EXPECT_NEAR(yaw, -mathPi / 2, 1e-6f);
    EXPECT_NEAR(pitch, std::atan(std::sqrt(2.0f)), 1e-6f);
}

TEST(DirectionHelpers, PerpendicularIsAQuarterTurnAboutVertical) {
    expectNear(perpendicularXZ(Vector3(0, 0, 1)), Vector3(-1, 0, 0));
    // (x, y, z) becomes (-z, y, x), so the height stays.
    expectNear(perpendicularXZ(Vector3(1, 2, 0)), Vector3(0, 2, 1));
}

TEST(DirectionHelpers, ManhattanDistanceIgnoresHeight) {
    EXPECT_EQ(manhattanDistanceXZ(Vector3(1, 0, 2), Vector3(1, 50, 2)), 0.0f);
    // |1 + 2| + |2 - 6| = 3 + 4 = 7; the heights 0 and 9 play no part.
    EXPECT_EQ(manhattanDistanceXZ(Vector3(1, 0, 2), Vector3(-2, 9, 6)), 7.0f);
    EXPECT_EQ(manhattanDistanceXZ(btVector3(1, 0, 2), btVector3(1, -30, 2)), 0.0f);
    EXPECT_EQ(manhattanDistanceXZ(btVector3(0, 0, 0), btVector3(3, 1, -4)), 7.0f);
}

TEST(DirectionHelpers, AbsVectorWorksInPlace) {
    Vector3 v(-1, 2, -3);
    // The result refers to the argument itself, so the caller's vector is changed.
    Vector3& same = absVector3(v);
    EXPECT_EQ(&same, &v);
    expectNear(v, Vector3(1, 2, 3));
    btVector3 b(-0.5f, -0.0f, 4);
    absVector3(b);
    EXPECT_EQ(b.x(), 0.5f);
    EXPECT_EQ(b.y(), 0.0f);
    EXPECT_EQ(b.z(), 4.0f);
}
