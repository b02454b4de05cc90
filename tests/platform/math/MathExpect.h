/*
 * Lets the math tests compare vectors, quaternions and matrices through one overloaded name, which
 * checks every element with a non-fatal expectation, so one failure doesn't hide the others. A
 * failure is reported at the line in this header, not at the caller's.
 */
#pragma once
// Element-wise comparisons with a tolerance for the math tests.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Math3D.h"

// An absolute bound, not one relative to the size of the values. Floats near 1000 are about 6e-5
// apart, so tests with large numbers need to pass a wider one.
constexpr float mathTolerance = 1e-5f;

inline void expectNear(const Vector2& actual, const Vector2& expected, float tolerance = mathTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

inline void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = mathTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expectNear(const Vector4& actual, const Vector4& expected, float tolerance = mathTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline void expectNear(const Quaternion& actual, const Quaternion& expected, float tolerance = mathTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Adds the row and column to the message, as the line alone doesn't tell which of the 16 elements
// failed.
inline void expectNear(const Matrix& actual, const Matrix& expected, float tolerance = mathTolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "element [" << r << "][" << c << "]";
}

// The same rotation: q and -q both qualify.
inline void expectSameRotation(const Quaternion& actual, const Quaternion& expected,
                               float tolerance = mathTolerance) {
    // For unit quaternions this is the cosine of half the angle between the rotations, up to sign,
    // so both must have length 1. It is flat near 1: a tolerance of 1e-5 lets through about half a
    // degree.
    float dot = quaternionDot(&actual, &expected);
    EXPECT_NEAR(std::fabs(dot), 1.0f, tolerance) << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                                 << ", " << actual.w << ")";
}

// Returns the matrix by value, so it can stand directly in an expression.
inline Matrix identityMatrix() {
    Matrix m;
    matrixIdentity(&m);
    return m;
}
