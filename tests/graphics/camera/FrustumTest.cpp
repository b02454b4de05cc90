/*
 * Checks the six planes that Frustum takes from a view-projection matrix, and how boxes are
 * classified against them. Both tests use the default camera, so the expected numbers can be
 * worked out by hand. The plane normals point into the view: a point is inside when a*x + b*y +
 * c*z + d is not negative for each plane.
 */
#include <gtest/gtest.h>

#include "graphics/camera/Camera.h"
#include "graphics/camera/Frustum.h"
#include "platform/math/MathExpect.h"

namespace {

// The default camera: from (0, 0, 10) toward -z, 50 degrees, aspect 4/3, near 1, far 10.
Frustum defaultFrustum() {
    Camera camera;
    Frustum frustum;
    frustum.setFromMatrix(camera.viewProjection);
    return frustum;
}

TEST(Frustum, DefaultCameraPlanes) {
    const Frustum frustum = defaultFrustum();
    // x scale 1 / (tan 25 deg * 4/3) = 1.60838, y scale 1 / tan 25 deg = 2.14451.
    const float xs = 1.608383f, ys = 2.144507f;
    // Lengths of the side normals (xs, 0, -1) and (0, ys, -1) before scaling, about 1.894 and
    // 2.366. The d of 10 / length makes those planes pass through the eye at z = 10.
    const float lx = std::sqrt(xs * xs + 1), ly = std::sqrt(ys * ys + 1);
    const struct {
        int index;
        Plane expected;
    } cases[] = {
        {Frustum::Right, Plane(-xs / lx, 0, -1 / lx, 10 / lx)},
        {Frustum::Left, Plane(xs / lx, 0, -1 / lx, 10 / lx)},
        {Frustum::Bottom, Plane(0, ys / ly, -1 / ly, 10 / ly)},
        {Frustum::Top, Plane(0, -ys / ly, -1 / ly, 10 / ly)},
        {Frustum::Far, Plane(0, 0, 1, 0)},              // z >= 0: ten units ahead of the eye
        {Frustum::Near, Plane(0, 0, -1, 180.0f / 19)},  // w + z of the 0..1 depth projection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const Plane& p = frustum.planes[c.index];
        EXPECT_NEAR(p.a, c.expected.a, 1e-4f);
        EXPECT_NEAR(p.b, c.expected.b, 1e-4f);
        EXPECT_NEAR(p.c, c.expected.c, 1e-4f);
        EXPECT_NEAR(p.d, c.expected.d, 1e-4f);
        // With unit normals the plane equation gives a distance in world units, which can be
        // compared with a box's extent.
        EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f, 1e-5f);
    }
}

TEST(Frustum, BoxClassification) {
    const Frustum frustum = defaultFrustum();
    const struct {
        const char* what;
        FrustumBox box;
        int expected;
    } cases[] = {
        {"in the middle of the view", {Vector3(0, 0, 5), Vector3(1, 1, 1)}, Frustum::Inside},
        {"behind the eye", {Vector3(0, 0, 20), Vector3(1, 1, 1)}, Frustum::Outside},
        {"beyond the far plane", {Vector3(0, 0, -3), Vector3(1, 1, 1)}, Frustum::Outside},
        {"across the far plane", {Vector3(0, 0, 0), Vector3(1, 1, 1)}, Frustum::Intersecting},
        {"far off to the right", {Vector3(30, 0, 5), Vector3(1, 1, 1)}, Frustum::Outside},
        {"across the top plane", {Vector3(0, 2.3f, 5), Vector3(0.5f, 0.5f, 0.5f)}, Frustum::Intersecting},
        {"around the whole view", {Vector3(0, 0, 5), Vector3(50, 50, 50)}, Frustum::Intersecting},
        // Cut by the right plane, which comes first, yet wholly beyond the far plane.
        {"cut by one plane, behind another", {Vector3(9.33f, 0, -5), Vector3(1, 1, 1)}, Frustum::Outside},
    };
    // Outside needs just one plane with the whole box behind it, so a cut by an earlier plane
    // cannot settle the answer. In the last case the right plane lies at x = 9.33 for z = -5 and
    // cuts the box, yet the far plane at z = 0 rules it out.
    for (const auto& c : cases) EXPECT_EQ(frustum.classifyBox(c.box), c.expected) << c.what;
}

}  // namespace
