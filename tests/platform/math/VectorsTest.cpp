/*
 * Checks the two-, three- and four-component vector functions against small hand-worked values.
 * The functions write through their first pointer and return a pointer to the result, so calls are
 * compared in place. Later tests cover writing over an input, zero-length input and the operators
 * that mirror the functions.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"

TEST(Vectors, LengthDotAndCrossByHand) {
    Vector3 v(3, 4, 12);
    EXPECT_FLOAT_EQ(vec3Length(&v), 13.0f);
    EXPECT_FLOAT_EQ(vec3LengthSq(&v), 169.0f);

    Vector3 x(1, 0, 0), y(0, 1, 0), out;
    expectNear(*vec3Cross(&out, &x, &y), Vector3(0, 0, 1));
    expectNear(*vec3Cross(&out, &y, &x), Vector3(0, 0, -1));
    Vector3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_FLOAT_EQ(vec3Dot(&a, &b), 32.0f);
    // 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
    expectNear(*vec3Cross(&out, &a, &b), Vector3(-3, 6, -3));

    Vector2 p(3, 4), q(1, 0);
    EXPECT_FLOAT_EQ(vec2Length(&p), 5.0f);
    // 1*4 - 0*3 = 4; a positive sign means counter-clockwise from the first vector to the second.
    EXPECT_FLOAT_EQ(vec2CCW(&q, &p), 4.0f);  // p lies counter-clockwise of +x

    Vector4 h(1, 2, 2, 4);
    EXPECT_FLOAT_EQ(vec4Length(&h), 5.0f);
}

TEST(Vectors, CrossMayWriteIntoItsInput) {
    Vector3 a(1, 2, 3), b(4, 5, 6);
    // Had x been stored at once, y would be computed as 3*4 - (-3)*6 = 30 in place of 6, so the
    // result must be complete before it is written.
    vec3Cross(&a, &a, &b);
    expectNear(a, Vector3(-3, 6, -3));
}

TEST(Vectors, NormaliseGivesUnitLengthAndLeavesZeroAlone) {
    Vector3 v(0, 3, 4), out;
    expectNear(*vec3Normalize(&out, &v), Vector3(0, 0.6f, 0.8f));
    Vector3 zero;
    // Dividing by a length of zero would give NaN, so zero must come back as zero.
    expectNear(*vec3Normalize(&out, &zero), Vector3(0, 0, 0));

    Vector2 v2(-6, 8), out2;
    expectNear(*vec2Normalize(&out2, &v2), Vector2(-0.6f, 0.8f));
    Vector4 v4(0, 0, 0, -2), out4;
    // The w component counts towards the length and keeps its sign.
    expectNear(*vec4Normalize(&out4, &v4), Vector4(0, 0, 0, -1));
}

TEST(Vectors, LerpAddSubtractScaleAndExtremes) {
    Vector3 a(0, 10, -4), b(10, 20, 4), out;
    // Each component is a + 0.25 * (b - a); for z that is -4 + 0.25 * 8 = -2.
    expectNear(*vec3Lerp(&out, &a, &b, 0.25f), Vector3(2.5f, 12.5f, -2));
    expectNear(*vec3Add(&out, &a, &b), Vector3(10, 30, 0));
    expectNear(*vec3Subtract(&out, &b, &a), Vector3(10, 10, 8));
    expectNear(*vec3Scale(&out, &a, -0.5f), Vector3(0, -5, 2));
    Vector3 c(5, 30, -10);
    // The choice is made per component: x and y come from c, z from a.
    expectNear(*vec3Maximize(&out, &a, &c), Vector3(5, 30, -4));
    expectNear(*vec3Minimize(&out, &a, &c), Vector3(0, 10, -10));

    Vector4 p(1, 2, 3, 4), q(4, 3, 2, 1), out4;
    expectNear(*vec4Maximize(&out4, &p, &q), Vector4(4, 3, 3, 4));
    expectNear(*vec4Minimize(&out4, &p, &q), Vector4(1, 2, 2, 1));
    expectNear(*vec4Lerp(&out4, &p, &q, 0.5f), Vector4(2.5f, 2.5f, 2.5f, 2.5f));
    Vector2 u(1, 5), w(3, -1), out2;
    expectNear(*vec2Maximize(&out2, &u, &w), Vector2(3, 5));
    expectNear(*vec2Lerp(&out2, &u, &w, 1.0f), w);
}

TEST(Vectors, FourDimensionalCrossIsOrthogonalToAllThree) {
    Vector4 a(1, 2, 0, 1), b(0, 1, 3, -1), c(2, 0, 1, 1), out;
    // Three inputs are needed to fix one perpendicular direction in four dimensions.
    vec4Cross(&out, &a, &b, &c);
    EXPECT_NEAR(vec4Dot(&out, &a), 0.0f, 1e-5f);
    EXPECT_NEAR(vec4Dot(&out, &b), 0.0f, 1e-5f);
    EXPECT_NEAR(vec4Dot(&out, &c), 0.0f, 1e-5f);
    // The basis vectors x, y, z give w (the cofactor sign of the fourth column).
    Vector4 x(1, 0, 0, 0), y(0, 1, 0, 0), z(0, 0, 1, 0);
    expectNear(*vec4Cross(&out, &x, &y, &z), Vector4(0, 0, 0, -1));
}

TEST(Vectors, OperatorsMatchTheFunctions) {
    Vector3 a(1, 2, 3), b(-1, 0.5f, 2);
    expectNear(a + b, Vector3(0, 2.5f, 5));
    expectNear(a - b, Vector3(2, 1.5f, 1));
    expectNear(2.0f * a, Vector3(2, 4, 6));
    expectNear(a / 2.0f, Vector3(0.5f, 1, 1.5f));
    expectNear(-a, Vector3(-1, -2, -3));
    Vector3 c = a;
    // (0, 2.5, 5) after the sum, then doubled, so both compound operators must change c itself.
    c += b;
    c *= 2.0f;
    expectNear(c, Vector3(0, 5, 10));
    EXPECT_TRUE(a == Vector3(1, 2, 3));
    EXPECT_TRUE(a != b);
    // The conversion exposes x, y, z as consecutive floats, so index 2 is z.
    const float* f = a;
    EXPECT_EQ(f[2], 3.0f);
    Vector4 h(a, 1.0f);
    expectNear(h, Vector4(1, 2, 3, 1));
}
