/*
 * Checks view and projection matrices by sending known points through them and comparing where
 * they land. The view tests place the eye at the origin, with the target down -z for the
 * right-handed form and +z for the left-handed one. The projection tests continue from those
 * conventions and expect depth 0 at the near plane and 1 at the far plane. The point helper
 * divides by w, which the perspective checks depend on.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"

namespace {

Vector3 transformPoint(const Vector3& p, const Matrix& m) {
    Vector3 out;
    return *vec3TransformCoord(&out, &p, &m);
}

}  // namespace

TEST(Projections, LookAtRHMovesEyeToOriginAndTargetDownNegativeZ) {
    Vector3 eye(3, 4, 5), at(3, 4, -5), up(0, 1, 0);
    Matrix view;
    matrixLookAtRH(&view, &eye, &at, &up);
    expectNear(transformPoint(eye, view), Vector3(0, 0, 0));
    // The target is 10 units from the eye, and that distance survives as depth.
    expectNear(transformPoint(at, view), Vector3(0, 0, -10));
    // Up stays up, and the camera's right is world +x when looking down world -z.
    expectNear(transformPoint(Vector3(3, 6, 5), view), Vector3(0, 2, 0));
    expectNear(transformPoint(Vector3(4, 4, 5), view), Vector3(1, 0, 0));
}

TEST(Projections, LookAtLHPutsTargetDownPositiveZ) {
    Vector3 eye(1, 2, 3), at(-2, 6, 3), up(0, 0, 1);
    Matrix view;
    matrixLookAtLH(&view, &eye, &at, &up);
    expectNear(transformPoint(eye, view), Vector3(0, 0, 0));
    // The offset (-3, 4, 0) has length 5.
    expectNear(transformPoint(at, view), Vector3(0, 0, 5), 1e-5f);
    // The rotation part stays orthonormal.
    Matrix inverse, transpose;
    matrixInverse(&inverse, nullptr, &view);
    matrixTranspose(&transpose, &view);
    // For an orthonormal block the inverse is the transpose. The loop stops at 3 because the
    // translation row does not follow that rule.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(inverse.m[r][c], transpose.m[r][c], 1e-5f);
}

TEST(Projections, PerspectiveFovRHByHand) {
    Matrix p;
    // The y scale is 1 / tan(45 degrees) = 1, and dividing by the aspect ratio 2 gives x scale
    // 0.5. Both depth terms are 11 / (1 - 11) = -1.1, equal because the near distance is 1.
    matrixPerspectiveFovRH(&p, mathPi / 2, 2.0f, 1.0f, 11.0f);
    expectNear(p, Matrix(0.5f, 0, 0, 0,
                         0, 1, 0, 0,
                         0, 0, -1.1f, -1,
                         0, 0, -1.1f, 0));
}

TEST(Projections, PerspectiveMapsNearAndFarToDepthZeroAndOne) {
    const float zNear = 0.5f, zFar = 300.0f;
    Matrix rh, lh;
    matrixPerspectiveFovRH(&rh, 0.9f, 4.0f / 3.0f, zNear, zFar);
    matrixPerspectiveFovLH(&lh, 0.9f, 4.0f / 3.0f, zNear, zFar);
    EXPECT_NEAR(transformPoint(Vector3(0, 0, -zNear), rh).z, 0.0f, 1e-5f);
    EXPECT_NEAR(transformPoint(Vector3(0, 0, -zFar), rh).z, 1.0f, 1e-5f);
    EXPECT_NEAR(transformPoint(Vector3(0, 0, zNear), lh).z, 0.0f, 1e-5f);
    EXPECT_NEAR(transformPoint(Vector3(0, 0, zFar), lh).z, 1.0f, 1e-5f);
    // A point on the upper edge of the field of view lands on y = 1.
    float d = 10.0f;
    // 0.45 is half the field of view. The expected z comes from the same matrix, so this checks x
    // and y.
    expectNear(transformPoint(Vector3(0, d * std::tan(0.45f), -d), rh),
               Vector3(0, 1, transformPoint(Vector3(0, 0, -d), rh).z), 1e-5f);
    // The left-handed matrix keeps w = +z.
    Vector4 clip;
    Vector3 ahead(0, 0, 7);
    // Yields all four components before the division, so w can be read.
    vec3Transform(&clip, &ahead, &lh);
    EXPECT_NEAR(clip.w, 7.0f, 1e-5f);
}

TEST(Projections, OrthographicMapsTheViewVolumeToTheUnitBox) {
    Matrix lh, rh, offCentre;
    matrixOrthoLH(&lh, 8, 4, 1, 5);
    expectNear(transformPoint(Vector3(4, 2, 1), lh), Vector3(1, 1, 0));
    expectNear(transformPoint(Vector3(-4, -2, 5), lh), Vector3(-1, -1, 1));
    matrixOrthoRH(&rh, 8, 4, 1, 5);
    expectNear(transformPoint(Vector3(4, -2, -1), rh), Vector3(1, -1, 0));
    expectNear(transformPoint(Vector3(0, 0, -5), rh), Vector3(0, 0, 1));
    // The bounds are left, right, bottom, top. A bottom of 600 and a top of 0 turn y over, as for
    // pixel coordinates that grow downwards.
    matrixOrthoOffCenterLH(&offCentre, 0, 800, 600, 0, 0, 1);
    expectNear(transformPoint(Vector3(0, 600, 0), offCentre), Vector3(-1, -1, 0));
    expectNear(transformPoint(Vector3(800, 0, 1), offCentre), Vector3(1, 1, 1));
    expectNear(transformPoint(Vector3(400, 300, 0.5f), offCentre), Vector3(0, 0, 0.5f));
    // The centred form is the off-centre form with symmetric bounds.
    Matrix symmetric;
    matrixOrthoOffCenterLH(&symmetric, -4, 4, -2, 2, 1, 5);
    expectNear(symmetric, lh);
}
