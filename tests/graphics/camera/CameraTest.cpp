/*
 * Checks a Camera on its own, without the camera system: the axes and matrices that lookAt and the
 * projection setters build, what update changes, and which controller each kind number creates.
 * lookAt fills the axes, the distance and the view, and the view times the projection gives
 * viewProjection. An update takes the frustum from that product first and only then eases the
 * field of view, so the order of the calls matters in these tests. The last test builds a
 * CameraComponent and looks at the camera and controller inside it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraControllerDbg.h"
#include "platform/math/MathExpect.h"

namespace {

bool finite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Matrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c])) return false;
    return true;
}

TEST(Camera, DefaultLooksDownMinusZFromTenUnits) {
    Camera camera;
    EXPECT_EQ(camera.controller, nullptr);
    // The distance runs from the eye to the target, not to the origin: from z = 10 looking down
    // -z, 9 units put the target at z = 1.
    EXPECT_NEAR(camera.distance, 9.0f, 1e-6f);
    expectNear(camera.getForward(), Vector4(0, 0, -1, 0));
    // up x forward: the viewer's left, which is -x when looking down -z.
    expectNear(camera.getLeft(), Vector4(-1, 0, 0, 0));
    expectNear(camera.getUp(), Vector4(0, 1, 0, 0));
    // 50 degrees in radians.
    EXPECT_NEAR(camera.fov, 0.8726646f, 1e-7f);
    // A point straight ahead on the far plane lands at the centre of the screen at depth 1.
    Vector3 onFar(0, 0, 0), projected;
    vec3TransformCoord(&projected, &onFar, &camera.viewProjection);
    expectNear(projected, Vector3(0, 0, 1), 1e-5f);
}

TEST(Camera, LookAtBuildsRightHandedAxes) {
    Camera camera;
    camera.lookAt(Vector4(1, 2, 3, 0), Vector4(4, 2, 3, 0), Vector4(0, 1, 0, 0));
    EXPECT_NEAR(camera.distance, 3.0f, 1e-6f);
    expectNear(camera.getForward(), Vector4(1, 0, 0, 0));
    // Up (0, 1, 0) x forward (1, 0, 0) gives (0, 0, -1).
    expectNear(camera.getLeft(), Vector4(0, 0, -1, 0));
    expectNear(camera.getUp(), Vector4(0, 1, 0, 0));
    // The target lies on the view's -z axis.
    Vector3 target(4, 2, 3), inView;
    vec3TransformCoord(&inView, &target, &camera.view);
    expectNear(inView, Vector3(0, 0, -3), 1e-5f);
}

// An eye on the target leaves no direction to normalise, and an up vector that is zero or parallel
// to the view direction makes the cross product for the left axis zero. Dividing by either length
// would spread NaN into the matrices.
TEST(Camera, DegenerateLookAtGivesNoNaN) {
    const struct {
        const char* what;
        Vector4 eye, target, up;
    } cases[] = {
        {"eye on the target", Vector4(2, 2, 2, 0), Vector4(2, 2, 2, 0), Vector4(0, 1, 0, 0)},
        {"straight up", Vector4(0, 0, 0, 0), Vector4(0, 5, 0, 0), Vector4(0, 1, 0, 0)},
        {"straight down", Vector4(0, 5, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 1, 0, 0)},
        {"no up at all", Vector4(0, 0, 0, 0), Vector4(0, 0, -1, 0), Vector4(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Camera camera;
        // Gives the camera a known good direction first, which the case with the eye on the target
        // needs to fall back on.
        camera.lookAt(Vector4(0, 0, 0, 0), Vector4(0, 0, -1, 0), Vector4(0, 1, 0, 0));
        camera.lookAt(c.eye, c.target, c.up);
        EXPECT_TRUE(finite(camera.forward) && finite(camera.left) && finite(camera.orthoUp));
        EXPECT_TRUE(finite(camera.view));
        EXPECT_TRUE(finite(camera.viewProjection));
        // The axes stay a right-angled set of unit vectors.
        EXPECT_NEAR(vec4Length(&camera.forward), 1.0f, 1e-5f);
        EXPECT_NEAR(vec4Length(&camera.left), 1.0f, 1e-5f);
        EXPECT_NEAR(vec4Dot(&camera.forward, &camera.left), 0.0f, 1e-5f);
        EXPECT_NEAR(vec4Dot(&camera.forward, &camera.orthoUp), 0.0f, 1e-5f);
        camera.update(1 / 60.0f);
        // A NaN or infinite coefficient makes the sum non-finite too, so one check covers all
        // four.
        for (const Plane& p : camera.frustum.planes) EXPECT_TRUE(std::isfinite(p.a + p.b + p.c + p.d));
    }
    // An eye on the target keeps the direction it looked in before.
    Camera camera;
    camera.lookAt(Vector4(0, 0, 0, 0), Vector4(3, 0, 0, 0), Vector4(0, 1, 0, 0));
    camera.lookAt(Vector4(1, 1, 1, 0), Vector4(1, 1, 1, 0), Vector4(0, 1, 0, 0));
    expectNear(camera.getForward(), Vector4(1, 0, 0, 0));
    EXPECT_EQ(camera.distance, 0.0f);
}

TEST(Camera, FieldOfViewEasesSevenPercentPerUpdateAfterTheFrustum) {
    Camera camera;
    const float start = camera.fov, goal = 1.3962634f;
    camera.setTargetFov(goal);
    // Copied before the update, which replaces viewProjection once the field of view has eased.
    const Matrix before = camera.viewProjection;
    camera.update(1 / 60.0f);
    // The frustum of this update came from the projection before the easing.
    Frustum old;
    old.setFromMatrix(before);
    // This coefficient depends on the field of view: about -0.849 at the starting 50 degrees, but
    // about -0.838 had the easing come first.
    EXPECT_FLOAT_EQ(camera.frustum.planes[Frustum::Right].a, old.planes[Frustum::Right].a);
    // One step from 50 toward 80 degrees: 50 * 0.93 + 80 * 0.07 = 52.1 degrees.
    EXPECT_NEAR(camera.fov, start * 0.93f + goal * 0.07f, 1e-6f);
    float expected = start * 0.93f + goal * 0.07f;
    // Counts from 1 because one update has already run, which makes 30 in all.
    for (int i = 1; i < 30; ++i) {
        camera.update(1 / 60.0f);
        expected = expected * 0.93f + goal * 0.07f;
    }
    EXPECT_NEAR(camera.fov, expected, 1e-5f);
    // Each update leaves 93 % of the gap, so after 30 about 11.3 % remains: some 3.4 of the 30
    // degrees.
    EXPECT_NEAR(goal - camera.fov, (goal - start) * std::pow(0.93f, 30.0f), 1e-4f);
    Matrix rebuilt;
    matrixPerspectiveFovRH(&rebuilt, camera.fov, camera.aspect, camera.nearZ, camera.farZ);
    expectNear(camera.projection, rebuilt);
}

TEST(Camera, SetNearPlaneRebuildsTheProjectionAtTheCurrentFov) {
    Camera camera;
    camera.setPerspective(1.0f, 2.0f, 0.25f, 300.0f);
    camera.setTargetFov(1.5f);
    camera.setNearPlane(0.8f);
    Matrix expected;
    // The expected field of view is 1.0, not the target 1.5, because no update has run to ease
    // toward it.
    matrixPerspectiveFovRH(&expected, 1.0f, 2.0f, 0.8f, 300.0f);
    expectNear(camera.projection, expected);
    expectNear(camera.viewProjection, camera.view * expected);
}

TEST(Camera, ControllerKinds) {
    const struct {
        int kind;
        bool thirdPerson, debug;
    } cases[] = {{1, true, false}, {2, false, true}, {3, false, false}, {0, false, false}, {7, false, false}};
    for (const auto& c : cases) {
        Camera camera;
        camera.createController(c.kind);
        // dynamic_cast on a null controller gives null, so kinds that create none pass through
        // both checks as false.
        EXPECT_EQ(dynamic_cast<CameraController3rd*>(camera.controller) != nullptr, c.thirdPerson) << c.kind;
        EXPECT_EQ(dynamic_cast<CameraControllerDbg*>(camera.controller) != nullptr, c.debug) << c.kind;
        if (camera.controller) {
            EXPECT_EQ(camera.controller->camera, &camera);
        }
    }
}

// Only the pose depends on a controller; the easing test above shows that a camera without one
// still updates its frustum and field of view.
TEST(Camera, WithoutControllerAnUpdateMovesNothing) {
    Camera camera;
    camera.lookAt(Vector4(1, 2, 3, 0), Vector4(1, 2, -3, 0), Vector4(0, 1, 0, 0));
    const Matrix view = camera.view;
    camera.update(1 / 60.0f);
    expectNear(camera.view, view);
    expectNear(camera.eye, Vector4(1, 2, 3, 0));
}

TEST(CameraComponent, BuildsItsCameraInDegrees) {
    CameraComponent component(nullptr, 1, Vector4(0, 20, 30, 0), Vector4(0, 0, 0, 0), 65, 800.0f / 600.0f, 0.25f, 300);
    const Camera& camera = component.camera;
    EXPECT_NEAR(camera.fov, 65 * 0.017453292f, 1e-6f);
    // With the target equal to the current value, the first updates have nothing to ease toward.
    EXPECT_NEAR(camera.targetFov, camera.fov, 1e-6f);
    EXPECT_EQ(camera.nearZ, 0.25f);
    EXPECT_EQ(camera.farZ, 300.0f);
    EXPECT_NEAR(camera.distance, std::sqrt(20.0f * 20 + 30 * 30), 1e-4f);
    auto* controller = dynamic_cast<CameraController3rd*>(camera.controller);
    ASSERT_NE(controller, nullptr);
    // The controller's base field of view is the camera's at construction.
    EXPECT_NEAR(controller->baseFov, camera.fov, 1e-6f);
    EXPECT_STREQ(component.getTypeName(), "CameraComponent");
}

}  // namespace
