#include "platform/math/Projections.h"

#include <cmath>

namespace {

// The view matrix whose rows are built from the camera's axes: the inverse of the camera's
// placement, with the eye moved to the origin.
Matrix* viewFromAxes(Matrix* out, const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis,
                     const Vector3& eye) {
    *out = Matrix(xAxis.x, yAxis.x, zAxis.x, 0,
                  xAxis.y, yAxis.y, zAxis.y, 0,
                  xAxis.z, yAxis.z, zAxis.z, 0,
                  -vec3Dot(&xAxis, &eye), -vec3Dot(&yAxis, &eye), -vec3Dot(&zAxis, &eye), 1);
    return out;
}

Matrix* lookAlong(Matrix* out, const Vector3& eye, const Vector3& backward, const Vector3& up) {
    Vector3 zAxis, xAxis, yAxis, side;
    vec3Normalize(&zAxis, &backward);
    vec3Normalize(&xAxis, vec3Cross(&side, &up, &zAxis));
    vec3Cross(&yAxis, &zAxis, &xAxis);
    return viewFromAxes(out, xAxis, yAxis, zAxis, eye);
}

}  // namespace

Matrix* matrixLookAtRH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up) {
    return lookAlong(out, *eye, *eye - *at, *up);
}

Matrix* matrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up) {
    return lookAlong(out, *eye, *at - *eye, *up);
}

Matrix* matrixPerspectiveFovRH(Matrix* out, float fovY, float aspect, float zNear, float zFar) {
    float yScale = 1.0f / std::tan(fovY / 2.0f);
    float xScale = yScale / aspect;
    *out = Matrix(xScale, 0, 0, 0,
                  0, yScale, 0, 0,
                  0, 0, zFar / (zNear - zFar), -1,
                  0, 0, zNear * zFar / (zNear - zFar), 0);
    return out;
}

Matrix* matrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar) {
    float yScale = 1.0f / std::tan(fovY / 2.0f);
    float xScale = yScale / aspect;
    *out = Matrix(xScale, 0, 0, 0,
                  0, yScale, 0, 0,
                  0, 0, zFar / (zFar - zNear), 1,
                  0, 0, -zNear * zFar / (zFar - zNear), 0);
    return out;
}

Matrix* matrixOrthoLH(Matrix* out, float width, float height, float zNear, float zFar) {
    *out = Matrix(2 / width, 0, 0, 0,
                  0, 2 / height, 0, 0,
                  0, 0, 1 / (zFar - zNear), 0,
                  0, 0, zNear / (zNear - zFar), 1);
    return out;
}

Matrix* matrixOrthoRH(Matrix* out, float width, float height, float zNear, float zFar) {
    *out = Matrix(2 / width, 0, 0, 0,
                  0, 2 / height, 0, 0,
                  0, 0, 1 / (zNear - zFar), 0,
                  0, 0, zNear / (zNear - zFar), 1);
    return out;
}

Matrix* matrixOrthoOffCenterLH(Matrix* out, float left, float right, float bottom, float top, float zNear,
                               float zFar) {
    *out = Matrix(2 / (right - left), 0, 0, 0,
                  0, 2 / (top - bottom), 0, 0,
                  0, 0, 1 / (zFar - zNear), 0,
                  (left + right) / (left - right), (top + bottom) / (bottom - top), zNear / (zNear - zFar), 1);
    return out;
}
