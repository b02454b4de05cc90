/*
 * Checks quaternions, stored as x, y, z, w, mostly by turning them into matrices and comparing
 * those with the matrix functions. Products follow the matrix order, so the left operand rotates
 * first. A quaternion and its negation stand for the same rotation, so tests whose result may have
 * either sign compare rotations and not components. The helpers build a quaternion from an axis
 * and angle and convert one to a matrix.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"

namespace {

Matrix rotationOf(const Quaternion& q) {
    Matrix m;
    return *matrixRotationQuaternion(&m, &q);
}

// The axis is taken by value so that its address can be passed on, even when the caller gives a
// temporary.
Quaternion axisAngle(Vector3 axis, float angle) {
    Quaternion q;
    return *quaternionRotationAxis(&q, &axis, angle);
}

}  // namespace

TEST(Quaternion, AxisRotationMatchesTheMatrixRotation) {
    // Not of unit length, so the unit result below shows that the axis is normalised on the way.
    Vector3 axis(2, -1, 0.5f);
    Quaternion q = axisAngle(axis, 1.3f);
    EXPECT_NEAR(quaternionLength(&q), 1.0f, 1e-6f);
    Matrix expected;
    matrixRotationAxis(&expected, &axis, 1.3f);
    expectNear(rotationOf(q), expected);
    // By hand: half a turn about y.
    expectNear(axisAngle(Vector3(0, 1, 0), mathPi), Quaternion(0, 1, 0, 0));
}

TEST(Quaternion, MultiplyConcatenatesLikeMatrices) {
    // The two axes differ, so the rotations do not commute and a swapped product would be noticed.
    Quaternion a = axisAngle(Vector3(1, 0, 0), 0.7f), b = axisAngle(Vector3(0, 0, 1), -1.2f), ab;
    quaternionMultiply(&ab, &a, &b);
    expectNear(rotationOf(ab), rotationOf(a) * rotationOf(b));
    expectNear(a * b, ab);
    // By hand: i followed by j is the Hamilton product j i = -k.
    Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), out;
    expectNear(*quaternionMultiply(&out, &i, &j), Quaternion(0, 0, -1, 0));
}

// Matrices whose rotations take each branch of the conversion: small trace and each of the three
// diagonal elements largest.
struct AxisAngle {
    const char* name;
    Vector3 axis;
    // In radians. The trace of a rotation matrix is 1 + 2 * cos(angle), so 0.5 gives about 2.76
    // while 3.0 gives about -0.98. Angles near half a turn therefore reach the diagonal branches,
    // and the axis decides which element is largest.
    float angle;
};

class QuaternionFromMatrix : public testing::TestWithParam<AxisAngle> {};

TEST_P(QuaternionFromMatrix, RoundTripsThroughTheMatrix) {
    Quaternion q = axisAngle(GetParam().axis, GetParam().angle), back;
    Matrix m = rotationOf(q);
    quaternionRotationMatrix(&back, &m);
    // The conversion may return q or -q, above all at half a turn, where w is about zero.
    expectSameRotation(back, q);
    expectNear(rotationOf(back), m);
}

INSTANTIATE_TEST_SUITE_P(Quaternion, QuaternionFromMatrix,
                         testing::Values(AxisAngle{"PositiveTrace", Vector3(0.3f, 1, -0.2f), 0.5f},
                                         AxisAngle{"LargestX", Vector3(1, 0.1f, 0.1f), 3.0f},
                                         AxisAngle{"LargestY", Vector3(0.1f, 1, 0.2f), 3.1f},
                                         AxisAngle{"LargestZ", Vector3(0, 0.1f, 1), mathPi},
                                         AxisAngle{"NoTurn", Vector3(0, 1, 0), 0.0f}),
                         [](const testing::TestParamInfo<AxisAngle>& info) { return std::string(info.param.name); });

TEST(Quaternion, YawPitchRollMatchesTheMatrixForm) {
    Quaternion q;
    quaternionRotationYawPitchRoll(&q, 0.9f, 0.4f, -2.0f);
    Matrix expected;
    matrixRotationYawPitchRoll(&expected, 0.9f, 0.4f, -2.0f);
    expectNear(rotationOf(q), expected);
}

TEST(Quaternion, InverseConjugateAndNormalise) {
    // The squared length is 1 + 4 + 9 + 16 = 30. As it is not 1, the inverse is the conjugate
    // divided by 30, and returning the bare conjugate would fail.
    Quaternion q(1, 2, 3, 4), inverse, product, conjugate, unit;
    quaternionInverse(&inverse, &q);
    quaternionMultiply(&product, &q, &inverse);
    Quaternion identity;
    quaternionIdentity(&identity);
    expectNear(product, identity);
    expectNear(*quaternionConjugate(&conjugate, &q), Quaternion(-1, -2, -3, 4));
    quaternionNormalize(&unit, &q);
    EXPECT_NEAR(quaternionLength(&unit), 1.0f, 1e-6f);
    // Scaling back by the old length must give q, so the direction was kept.
    expectNear(unit * std::sqrt(30.0f), q, 1e-5f);
    Quaternion zero;
    expectNear(*quaternionNormalize(&unit, &zero), Quaternion());
    EXPECT_TRUE(quaternionIsIdentity(&identity));
}

TEST(Quaternion, SlerpHitsItsEndpointsAndHalvesTheAngle) {
    Quaternion a = axisAngle(Vector3(0, 1, 0), 0.2f), b = axisAngle(Vector3(0, 1, 0), 1.4f), out;
    expectNear(*quaternionSlerp(&out, &a, &b, 0.0f), a);
    expectNear(*quaternionSlerp(&out, &a, &b, 1.0f), b);
    expectNear(*quaternionSlerp(&out, &a, &b, 0.5f), axisAngle(Vector3(0, 1, 0), 0.8f));
    // A quarter of the way from 0.2 to 1.4 is 0.2 + 0.25 * 1.2 = 0.5.
    expectNear(*quaternionSlerp(&out, &a, &b, 0.25f), axisAngle(Vector3(0, 1, 0), 0.5f));
    // Equal inputs stay put.
    expectNear(*quaternionSlerp(&out, &a, &a, 0.7f), a);
}

TEST(Quaternion, SlerpTakesTheShorterArc) {
    Quaternion a = axisAngle(Vector3(0, 0, 1), 0.0f);
    Quaternion b = -axisAngle(Vector3(0, 0, 1), 1.0f);  // the same rotation, other hemisphere
    Quaternion out;
    // The dot product of the inputs is negative, so one must be negated before blending. Otherwise
    // the path would run the long way round and miss the half-radian turn.
    quaternionSlerp(&out, &a, &b, 0.5f);
    expectSameRotation(out, axisAngle(Vector3(0, 0, 1), 0.5f));
}

TEST(Quaternion, DecomposeRecoversScaleRotationAndTranslation) {
    Matrix s, t;
    Quaternion r = axisAngle(Vector3(1, 2, 3), 0.9f);
    matrixScaling(&s, 2, 0.5f, 3);
    matrixTranslation(&t, -1, 4, 9);
    // Scale, then rotate, then translate: the order in which decomposition takes the parts to have
    // been combined.
    Matrix m = s * rotationOf(r) * t;
    Vector3 scale, translation;
    Quaternion rotation;
    ASSERT_TRUE(matrixDecompose(&scale, &rotation, &translation, &m));
    expectNear(scale, Vector3(2, 0.5f, 3), 1e-5f);
    expectSameRotation(rotation, r, 1e-5f);
    expectNear(translation, Vector3(-1, 4, 9));

    Matrix flat;
    // A zero scale wipes out one row, so the rotation can no longer be recovered and the call must
    // report failure.
    matrixScaling(&flat, 1, 0, 1);
    EXPECT_FALSE(matrixDecompose(&scale, &rotation, &translation, &flat));
}
