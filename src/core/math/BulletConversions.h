#pragma once
// Conversions between the physics library's transforms and vectors (a 3 x 3 basis acting on
// column vectors, plus an origin) and the renderer's row-vector matrices (translation in the
// fourth row).
#include <btBulletDynamicsCommon.h>

#include "platform/math/Matrix.h"

// Upper 3 x 3 = the transpose of the basis; fourth column (0, 0, 0, 1); fourth row = origin, 1.
Matrix btTransformToD3DXMatrix(const btTransform& transform);
// Basis = the transpose of the upper 3 x 3; origin = (_41, _42, _43).
btTransform d3dxMatrixToBtTransform(const Matrix& matrix);

Vector3 btVector3ToD3DX(const btVector3& v);
btVector3 d3dxToBtVector3(const Vector3& v);
