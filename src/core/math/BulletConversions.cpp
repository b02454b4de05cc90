/*
 * Copies component by component between the two libraries' types. The physics library multiplies
 * basis * column and the renderer row * matrix, so both transform functions swap rows and columns,
 * and a transform taken through one and back through the other keeps its basis and origin.
 */
#include "core/math/BulletConversions.h"

Matrix btTransformToD3DXMatrix(const btTransform& transform) {
    const btMatrix3x3& basis = transform.getBasis();
    const btVector3& origin = transform.getOrigin();
    return Matrix(basis[0][0], basis[1][0], basis[2][0], 0,
                  basis[0][1], basis[1][1], basis[2][1], 0,
                  basis[0][2], basis[1][2], basis[2][2], 0,
                  origin.x(), origin.y(), origin.z(), 1);
}

btTransform d3dxMatrixToBtTransform(const Matrix& matrix) {
    // Scale or shear in the upper 3 x 3 passes into the basis unchanged, as nothing is normalised
    // here.
    btMatrix3x3 basis(matrix._11, matrix._21, matrix._31,
                      matrix._12, matrix._22, matrix._32,
                      matrix._13, matrix._23, matrix._33);
    return btTransform(basis, btVector3(matrix._41, matrix._42, matrix._43));
}

Vector3 btVector3ToD3DX(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

btVector3 d3dxToBtVector3(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
