#pragma once
// Camera matrices of the row-vector convention: view matrices that look from an eye to a target,
// and perspective and orthographic projections onto the depth range 0 (near) to 1 (far).
// RH builds for a right-handed view space (the camera looks down -z), LH for a left-handed one
// (the camera looks down +z).
#include "platform/math/Matrix.h"

Matrix* matrixLookAtRH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up);
Matrix* matrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up);

// fovY is the vertical field of view in radians; aspect is width / height.
Matrix* matrixPerspectiveFovRH(Matrix* out, float fovY, float aspect, float zNear, float zFar);
Matrix* matrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar);

// A view volume of the given width and height centred on the view axis.
Matrix* matrixOrthoLH(Matrix* out, float width, float height, float zNear, float zFar);
Matrix* matrixOrthoRH(Matrix* out, float width, float height, float zNear, float zFar);
// A view volume from left to right and bottom to top.
Matrix* matrixOrthoOffCenterLH(Matrix* out, float left, float right, float bottom, float top, float zNear,
                               float zFar);
