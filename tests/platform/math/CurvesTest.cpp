/*
 * Checks the two spline functions, first at parameters 0 and 1, where a curve must meet its given
 * points, then at inner points worked out by hand. Each call's returned pointer is followed at
 * once and compared by expectNear, within its default tolerance.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"

TEST(Curves, CatmullRomPassesThroughItsMiddlePoints) {
    // p3 lies off the plane of the others, so any weight left on it at either end would show in z.
    Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 1, 0), p3(3, 0, 5), out;
    expectNear(*vec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.0f), p1);
    expectNear(*vec3CatmullRom(&out, &p0, &p1, &p2, &p3, 1.0f), p2);
}

TEST(Curves, CatmullRomByHand) {
    Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 1, 0), p3(3, 0, 0), out;
    // At 0.5 the weights are -1/16, 9/16, 9/16 and -1/16: x is (9 + 18 - 3) / 16 = 1.5 and y is
    // 9/16.
    expectNear(*vec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.5f), Vector3(1.5f, 0.5625f, 0));
    // Evenly spaced points on a line are walked evenly.
    Vector3 q0(0, 0, 0), q1(0, 0, 2), q2(0, 0, 4), q3(0, 0, 6);
    expectNear(*vec3CatmullRom(&out, &q0, &q1, &q2, &q3, 0.25f), Vector3(0, 0, 2.5f));
}

TEST(Curves, HermiteMatchesEndpointsAndTangents) {
    Vector3 p1(0, 0, 0), t1(1, 0, 0), p2(1, 0, 0), t2(1, 0, 0), out;
    expectNear(*vec3Hermite(&out, &p1, &t1, &p2, &t2, 0.0f), p1);
    expectNear(*vec3Hermite(&out, &p1, &t1, &p2, &t2, 1.0f), p2);
    // The equal tangents cancel here, with weights 0.125 and -0.125, which leaves the midpoint.
    expectNear(*vec3Hermite(&out, &p1, &t1, &p2, &t2, 0.5f), Vector3(0.5f, 0, 0));
    // A steep starting tangent bends the curve: h2(0.5) = 0.125.
    Vector3 up(0, 8, 0), flat(0, 0, 0);
    // y is 8 * 0.125 = 1, while x still comes from the end points alone.
    expectNear(*vec3Hermite(&out, &p1, &up, &p2, &flat, 0.5f), Vector3(0.5f, 1.0f, 0));
}
