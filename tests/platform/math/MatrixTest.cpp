/*
 * Checks the 4x4 matrix functions against results worked out by hand and against one another.
 * Points are row vectors, so in a product the left factor acts first, and a translation sits in
 * the fourth row. The functions write through their first pointer, and several also return a
 * pointer to the result, so a call can be dereferenced straight into a comparison. Two helpers
 * feed several of the tests: a fixed sample matrix and a point transform. The axis rotations run
 * as one parameterised test, with a row of data for each axis.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"

namespace {

// No element equals its mirror across the diagonal, so swapped row and column indices show up as a
// wrong value. The determinant is not zero, so an inverse exists.
Matrix sampleMatrix() {
    return Matrix(2, 0, 1, 3,
                  1, 3, 0, -1,
                  0, 1, 4, 2,
                  5, -2, 1, 1);
}

Vector3 transformPoint(const Vector3& p, const Matrix& m) {
    Vector3 out;
    // Dereferencing copies the result into the return value before the local goes out of scope.
    return *vec3TransformCoord(&out, &p, &m);
}

}  // namespace

TEST(Matrix, FieldsRowsAndCallOperatorNameTheSameElements) {
    Matrix m = sampleMatrix();
    EXPECT_EQ(m._13, 1.0f);
    EXPECT_EQ(m.m[0][2], 1.0f);
    EXPECT_EQ(m(0, 2), 1.0f);
    EXPECT_EQ(m._41, 5.0f);
    EXPECT_EQ(m(3, 0), 5.0f);
    m(2, 3) = 9.0f;
    EXPECT_EQ(m._34, 9.0f);
    const float* f = m;
    // Elements lie row by row in memory, so row 2, column 3 is at 2 * 4 + 3 = 11.
    EXPECT_EQ(f[11], 9.0f);
    EXPECT_EQ(Matrix(), Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

// Row 0 of a is (1, 2, 0, 0), so row 0 of the product is 1 * (0, 1, 0, 0) + 2 * (1, 0, 0, 0) = (2,
// 1, 0, 0). With the operands exchanged it would be (0, 1, 0, 0), so a wrong order cannot pass.
TEST(Matrix, MultiplyByHand) {
    Matrix a(1, 2, 0, 0,
             0, 1, 0, 0,
             0, 0, 1, 0,
             3, 0, 0, 1);
    Matrix b(0, 1, 0, 0,
             1, 0, 0, 0,
             0, 0, 2, 0,
             0, 0, 0, 1);
    Matrix expected(2, 1, 0, 0,
                    1, 0, 0, 0,
                    0, 0, 2, 0,
                    0, 3, 0, 1);
    Matrix out;
    expectNear(*matrixMultiply(&out, &a, &b), expected);
    expectNear(a * b, expected);
    Matrix c = a;
    c *= b;
    expectNear(c, expected);
    // The output may be an input.
    matrixMultiply(&a, &a, &b);
    expectNear(a, expected);
}

TEST(Matrix, InverseTimesMatrixIsIdentity) {
    Matrix m = sampleMatrix(), inverse;
    float determinant = 0.0f;
    ASSERT_NE(matrixInverse(&inverse, &determinant, &m), nullptr);
    EXPECT_NEAR(determinant, matrixDeterminant(&m), 1e-4f);
    // The terms are 2 * -3, 0, 1 * 40 and -3 * 69, which add up to -6 + 40 - 207 = -173.
    EXPECT_NEAR(determinant, -173.0f, 1e-3f);  // by cofactor expansion along the first row
    // Both orders are tried because a matrix and its inverse must commute.
    expectNear(m * inverse, identityMatrix(), 1e-5f);
    expectNear(inverse * m, identityMatrix(), 1e-5f);

    // A rigid transformation and its inverse undo each other on points.
    Matrix rotation, translation, rigid, undo;
    Vector3 axis(1, 2, -1);
    matrixRotationAxis(&rotation, &axis, 0.8f);
    matrixTranslation(&translation, 4, -2, 7);
    // The left factor acts first: points are rotated about the origin, then shifted.
    rigid = rotation * translation;
    // The determinant is optional; null means that the caller does not want it.
    matrixInverse(&undo, nullptr, &rigid);
    expectNear(transformPoint(transformPoint(Vector3(1, 2, 3), rigid), undo), Vector3(1, 2, 3), 1e-5f);
}

// The second row is twice the first, so the determinant is zero.
TEST(Matrix, SingularMatrixHasNoInverse) {
    Matrix singular(1, 2, 3, 4,
                    2, 4, 6, 8,
                    0, 1, 0, 1,
                    1, 0, 0, 1);
    Matrix out = identityMatrix();
    // Starts at a value other than the expected one, which proves that the determinant is written
    // even when there is no inverse.
    float determinant = 1.0f;
    EXPECT_EQ(matrixInverse(&out, &determinant, &singular), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(out, identityMatrix());  // untouched
}

TEST(Matrix, TransposeSwapsRowsAndColumns) {
    Matrix m = sampleMatrix(), t;
    matrixTranspose(&t, &m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[r][c], m.m[c][r]);
    // With the output on top of the input, a plain copying loop would overwrite m[0][1] before it
    // is read for m[1][0].
    matrixTranspose(&m, &m);
    EXPECT_EQ(m, t);
}

TEST(Matrix, TranslationAndScalingMovePointsButTranslationSparesDirections) {
    Matrix t, s;
    matrixTranslation(&t, 1, 2, 3);
    expectNear(t, Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1));
    expectNear(transformPoint(Vector3(1, 1, 1), t), Vector3(2, 3, 4));
    Vector3 direction(1, 1, 1), out;
    // A direction is transformed as if its w were 0, so the translation row adds nothing.
    expectNear(*vec3TransformNormal(&out, &direction, &t), Vector3(1, 1, 1));
    matrixScaling(&s, 2, 3, -1);
    expectNear(transformPoint(Vector3(1, 1, 1), s), Vector3(2, 3, -1));
    // Row vectors: scale first, then translate.
    expectNear(transformPoint(Vector3(1, 1, 1), s * t), Vector3(3, 5, 2));
}

// Each rotation turns one basis vector into the next, as the row-vector convention places them.
struct AxisRotationCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold just
    // characters valid in an identifier.
    const char* name;
    // The single-axis function under test; it takes the output and the angle in radians.
    Matrix* (*rotation)(Matrix*, float);
    // The same axis for the general rotation, which must build an equal matrix.
    Vector3 axis;
    Vector3 from;
    Vector3 to;
};

class AxisRotation : public testing::TestWithParam<AxisRotationCase> {};

TEST_P(AxisRotation, QuarterTurnMovesBasisVector) {
    const AxisRotationCase& c = GetParam();
    Matrix m, byAxis;
    c.rotation(&m, mathPi / 2);
    expectNear(transformPoint(c.from, m), c.to);
    // The general axis rotation agrees, also for an axis that is not unit length.
    Vector3 longAxis = c.axis * 3.0f;
    matrixRotationAxis(&byAxis, &longAxis, mathPi / 2);
    expectNear(byAxis, m);
    // Transformation matrices keep w: the last column stays (0, 0, 0, 1).
    EXPECT_EQ(m._14, 0.0f);
    EXPECT_EQ(m._44, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, AxisRotation,
    testing::Values(AxisRotationCase{"X", matrixRotationX, Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)},
                    AxisRotationCase{"Y", matrixRotationY, Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)},
                    AxisRotationCase{"Z", matrixRotationZ, Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)}),
    [](const testing::TestParamInfo<AxisRotationCase>& info) { return std::string(info.param.name); });

TEST(Matrix, RotationAxisByHandForADiagonalAxis) {
    // A third of a turn about (1, 1, 1) cycles the axes: x -> y -> z -> x.
    Vector3 axis(1, 1, 1);
    Matrix m;
    matrixRotationAxis(&m, &axis, 2 * mathPi / 3);
    expectNear(transformPoint(Vector3(1, 0, 0), m), Vector3(0, 1, 0));
    expectNear(transformPoint(Vector3(0, 1, 0), m), Vector3(0, 0, 1));
    expectNear(transformPoint(Vector3(0, 0, 1), m), Vector3(1, 0, 0));
}

TEST(Matrix, YawPitchRollIsRollThenPitchThenYaw) {
    Matrix m, r, p, y;
    // The arguments come as yaw, pitch, roll, while the rotations are applied in the reverse
    // order.
    matrixRotationYawPitchRoll(&m, 0.4f, -0.3f, 1.1f);
    matrixRotationZ(&r, 1.1f);
    matrixRotationX(&p, -0.3f);
    matrixRotationY(&y, 0.4f);
    expectNear(m, r * p * y);
    // Yaw alone faces +z toward +x.
    matrixRotationYawPitchRoll(&m, mathPi / 2, 0, 0);
    expectNear(transformPoint(Vector3(0, 0, 1), m), Vector3(1, 0, 0));
}

TEST(Matrix, Transformation2DScalesThenRotatesAboutCentreThenTranslates) {
    Vector2 scaling(2, 3), translation(5, 7), centre(1, 0);
    Matrix m;
    // The null centres stand for the origin: (1, 1) scales to (2, 3), then moves by (5, 7) to (7,
    // 10).
    matrixTransformation2D(&m, nullptr, 0.0f, &scaling, nullptr, 0.0f, &translation);
    expectNear(transformPoint(Vector3(1, 1, 0), m), Vector3(7, 10, 0));

    // Relative to the centre, (2, 0) is (1, 0). A quarter turn makes it (0, 1), and adding the
    // centre back gives (1, 1).
    matrixTransformation2D(&m, nullptr, 0.0f, nullptr, &centre, mathPi / 2, nullptr);
    expectNear(transformPoint(Vector3(2, 0, 0), m), Vector3(1, 1, 0));
    expectNear(transformPoint(Vector3(1, 0, 0), m), Vector3(1, 0, 0));  // the centre stays

    // Scaling about a centre keeps the centre in place.
    Vector2 scalingCentre(4, 4);
    // (5, 5) lies (1, 1) from the centre, which scales to (2, 3) and lands on (6, 7).
    matrixTransformation2D(&m, &scalingCentre, 0.0f, &scaling, nullptr, 0.0f, nullptr);
    expectNear(transformPoint(Vector3(4, 4, 0), m), Vector3(4, 4, 0));
    expectNear(transformPoint(Vector3(5, 5, 0), m), Vector3(6, 7, 0));

    // With each optional part left out, what remains is exactly the identity.
    matrixTransformation2D(&m, nullptr, 0.0f, nullptr, nullptr, 0.0f, nullptr);
    EXPECT_TRUE(matrixIsIdentity(&m));
}

TEST(Matrix, ArithmeticOperators) {
    Matrix a = sampleMatrix(), i = identityMatrix();
    expectNear((a + i) - i, a);
    expectNear(a * 2.0f, 2.0f * a);
    expectNear((a * 4.0f) / 4.0f, a);
    expectNear(-a + a, Matrix());
    EXPECT_TRUE(a == sampleMatrix());
    EXPECT_TRUE(a != i);
}
