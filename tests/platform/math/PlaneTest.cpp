/*
 * Checks planes stored as a normal (a, b, c) and an offset d, where a point lies on the plane when
 * a*x + b*y + c*z + d is zero. The tests build planes, measure points against them, intersect them
 * with lines and move them by a matrix.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"

TEST(Plane, FromPointsAndFromPointNormal) {
    Vector3 a(0, 2, 0), b(0, 2, 1), c(1, 2, 0);
    Plane p;
    // The normal is (b - a) x (c - a) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0); exchanging b and c
    // would flip it.
    planeFromPoints(&p, &a, &b, &c);
    EXPECT_NEAR(p.a, 0, 1e-6f);
    EXPECT_NEAR(p.b, 1, 1e-6f);
    EXPECT_NEAR(p.c, 0, 1e-6f);
    EXPECT_NEAR(p.d, -2, 1e-6f);
    Vector3 above(5, 7, -3);
    EXPECT_NEAR(planeDotCoord(&p, &above), 5.0f, 1e-6f);
    EXPECT_NEAR(planeDotNormal(&p, &above), 7.0f, 1e-6f);

    Vector3 point(1, 1, 1), normal(0, 0, 2);
    planeFromPointNormal(&p, &point, &normal);
    // The normal keeps its length of 2, so d is -(2 * 1) = -2.
    EXPECT_EQ(p, Plane(0, 0, 2, -2));
}

TEST(Plane, NormaliseDividesByTheNormalLength) {
    Plane p(0, 3, 4, 10), out;
    // The normal's length is 5, and d is divided too, or the plane would move.
    planeNormalize(&out, &p);
    EXPECT_NEAR(out.a, 0, 1e-6f);
    EXPECT_NEAR(out.b, 0.6f, 1e-6f);
    EXPECT_NEAR(out.c, 0.8f, 1e-6f);
    EXPECT_NEAR(out.d, 2.0f, 1e-6f);
}

TEST(Plane, IntersectLineFindsTheCrossingOrNothingWhenParallel) {
    Plane ground(0, 1, 0, -1);
    Vector3 from(2, 0, 3), to(2, 4, 7), out;
    // The height goes from 0 to 4 and the plane is at 1, so the crossing is a quarter of the way
    // along.
    ASSERT_NE(planeIntersectLine(&out, &ground, &from, &to), nullptr);
    expectNear(out, Vector3(2, 1, 4));
    Vector3 along(5, 0, 3);
    EXPECT_EQ(planeIntersectLine(&out, &ground, &from, &along), nullptr);
    // The line extends beyond its two points.
    Vector3 low(0, 2, 0), lower(0, 3, 0);
    // Both points are above the plane; the crossing is one step back from the first.
    ASSERT_NE(planeIntersectLine(&out, &ground, &low, &lower), nullptr);
    expectNear(out, Vector3(0, 1, 0));
}

TEST(Plane, TransformByInverseTransposeMovesThePlane) {
    Matrix move, inverse, inverseTranspose;
    matrixTranslation(&move, 0, 3, 0);
    matrixInverse(&inverse, nullptr, &move);
    matrixTranspose(&inverseTranspose, &inverse);
    Plane ground(0, 1, 0, 0), moved;
    planeTransform(&moved, &ground, &inverseTranspose);
    EXPECT_EQ(moved, Plane(0, 1, 0, -3));
    Vector4 point(0, 3, 0, 1);
    EXPECT_EQ(planeDot(&moved, &point), 0.0f);
}
