#include "core/scene/SceneTextParsing.h"

#include <cstdio>

#include "core/math/BulletConversions.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vectors.h"

int parseMatrix(const std::string& text, Matrix& m) {
    m = Matrix();
    int read = std::sscanf(text.c_str(), "%f %f %f %f %f %f %f %f %f %f %f %f", &m.m[0][0], &m.m[0][1], &m.m[0][2],
                           &m.m[1][0], &m.m[1][1], &m.m[1][2], &m.m[2][0], &m.m[2][1], &m.m[2][2], &m.m[3][0],
                           &m.m[3][1], &m.m[3][2]);
    m.m[3][3] = 1.0f;
    return read > 0 ? read : 0;
}

float parseFloat(const std::string& text) {
    float value = 0.0f;
    if (std::sscanf(text.c_str(), "%f", &value) != 1) return 0.0f;
    return value;
}

int parseVector3(const std::string& text, Vector3& v) {
    Matrix m;
    const int read = parseMatrix(text, m);
    v = Vector3(m.m[0][0], m.m[0][1], m.m[0][2]);
    return read < 3 ? read : 3;
}

Matrix placementToTransformLayout(const Matrix& placement) {
    btTransform physics = d3dxMatrixToBtTransform(placement);
    const btMatrix3x3& basis = physics.getBasis();
    const btVector3& origin = physics.getOrigin();
    return Matrix(basis[0][0], basis[0][1], basis[0][2], 0,
                  basis[1][0], basis[1][1], basis[1][2], 0,
                  basis[2][0], basis[2][1], basis[2][2], 0,
                  origin.x(), origin.y(), origin.z(), 1);
}
