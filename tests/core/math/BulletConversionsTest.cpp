/*
 * Checks that conversion between Bullet's transforms and the row-vector matrices places points
 * alike and loses nothing on the way back.
 */
#include <gtest/gtest.h>

#include "../../platform/math/MathExpect.h"
#include "core/math/BulletConversions.h"

namespace {

// A turn about a slanted axis fills the basis with unequal entries, so a missing transpose shows
// up.
btTransform sampleTransform() {
    btTransform t;
    t.setRotation(btQuaternion(btVector3(1, 2, -1).normalized(), 0.8f));
    t.setOrigin(btVector3(3, -2, 5));
    return t;
}

}  // namespace

// Bullet multiplies the basis by a column vector, the matrix takes the point as a row, hence the
// transpose.
TEST(BulletConversions, MatrixPlacesPointsAsTheTransformDoes) {
    btTransform t = sampleTransform();
    Matrix m = btTransformToD3DXMatrix(t);
    btVector3 point(0.5f, -1, 2);
    btVector3 expected = t * point;
    Vector3 p = btVector3ToD3DX(point), out;
    vec3TransformCoord(&out, &p, &m);
    expectNear(out, btVector3ToD3DX(expected), 1e-5f);
    EXPECT_EQ(m._14, 0.0f);
    EXPECT_EQ(m._24, 0.0f);
    EXPECT_EQ(m._34, 0.0f);
    EXPECT_EQ(m._44, 1.0f);
    EXPECT_EQ(m._41, 3.0f);
    EXPECT_EQ(m._43, 5.0f);
    // The upper 3 x 3 is the transposed basis.
    EXPECT_EQ(m._12, t.getBasis()[1][0]);
    EXPECT_EQ(m._21, t.getBasis()[0][1]);
}

// Comparison is exact because converting only moves the floats to other places, without
// arithmetic.
TEST(BulletConversions, RoundTripsBothWays) {
    btTransform t = sampleTransform();
    btTransform back = d3dxMatrixToBtTransform(btTransformToD3DXMatrix(t));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(back.getBasis()[r][c], t.getBasis()[r][c]);
        EXPECT_EQ(back.getOrigin()[r], t.getOrigin()[r]);
    }
    btVector3 v = d3dxToBtVector3(Vector3(1, -2, 3));
    EXPECT_EQ(v.x(), 1.0f);
    EXPECT_EQ(v.y(), -2.0f);
    EXPECT_EQ(v.z(), 3.0f);
}
