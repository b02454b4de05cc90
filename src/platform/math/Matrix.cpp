/*
 * Does the arithmetic of 4 x 4 matrices and builds the usual transformations from it. The products
 * all go through matrixMultiply, and the binary operators for sums and scalars copy the left side
 * and apply the compound form. The inverse and the determinant share one cofactor routine. The
 * composite builders chain simple matrices from left to right in the order in which a point meets
 * them, so swapping two factors changes the result.
 */
#include "platform/math/Matrix.h"

#include <cmath>

Matrix::Matrix(const float* f) {
    // Runs through the sixteen packed floats from _11 on, so f must hold sixteen values, row by
    // row.
    for (int i = 0; i < 16; ++i) (&_11)[i] = f[i];
}

Matrix::Matrix(float f11, float f12, float f13, float f14,
               float f21, float f22, float f23, float f24,
               float f31, float f32, float f33, float f34,
               float f41, float f42, float f43, float f44)
    : m{{f11, f12, f13, f14}, {f21, f22, f23, f24}, {f31, f32, f33, f34}, {f41, f42, f43, f44}} {}

Matrix& Matrix::operator*=(const Matrix& other) {
    // Passing this as both output and input works because matrixMultiply gathers its result in a
    // local first.
    matrixMultiply(this, this, &other);
    return *this;
}

Matrix& Matrix::operator+=(const Matrix& other) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] += other.m[r][c];
    return *this;
}

Matrix& Matrix::operator-=(const Matrix& other) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] -= other.m[r][c];
    return *this;
}

Matrix& Matrix::operator*=(float s) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] *= s;
    return *this;
}

// Multiplies by the reciprocal, so dividing by 0 raises no error but leaves infinities, and NaN
// where an element was 0.
Matrix& Matrix::operator/=(float s) { return *this *= 1.0f / s; }

Matrix Matrix::operator-() const { return *this * -1.0f; }

Matrix Matrix::operator*(const Matrix& other) const {
    Matrix result;
    matrixMultiply(&result, this, &other);
    return result;
}

Matrix Matrix::operator+(const Matrix& other) const {
    Matrix result = *this;
    return result += other;
}

Matrix Matrix::operator-(const Matrix& other) const {
    Matrix result = *this;
    return result -= other;
}

Matrix Matrix::operator*(float s) const {
    Matrix result = *this;
    return result *= s;
}

Matrix Matrix::operator/(float s) const {
    Matrix result = *this;
    return result /= s;
}

// Compares exactly, without a tolerance: a rounding difference in one element makes two matrices
// unequal, and one holding a NaN is unequal even to itself.
bool Matrix::operator==(const Matrix& other) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != other.m[r][c]) return false;
    return true;
}

Matrix* matrixIdentity(Matrix* out) {
    *out = Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

bool matrixIsIdentity(const Matrix* m) {
    Matrix identity;
    matrixIdentity(&identity);
    // The exact comparison means that a product which is the identity only up to rounding does not
    // count.
    return *m == identity;
}

Matrix* matrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
    // Each element needs a whole row of a and column of b, so writing straight into out would
    // spoil them where out is one of the two.
    Matrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                             a->m[r][3] * b->m[3][c];
    *out = result;
    return out;
}

Matrix* matrixTranspose(Matrix* out, const Matrix* m) {
    Matrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) result.m[r][c] = m->m[c][r];
    *out = result;
    return out;
}

namespace {

// The cofactors of the matrix, by Laplace expansion over pairs of 2 x 2 minors of the top and
// bottom halves; cofactor(r, c) is written to adjugate[c][r] so the result is the adjugate.
float adjugateAndDeterminant(const Matrix& a, Matrix* adjugate) {
    const float(*m)[4] = a.m;
    // s0 to s5 are the minors of rows 0 and 1 over the column pairs 01, 02, 03, 12, 13 and 23; c0
    // to c5 are those of rows 2 and 3 in the same order.
    float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];

    float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];

    // Each s meets the c of the two columns it leaves out, hence indices that add up to 5. For the
    // diagonal 2, 3, 4, 1 only s0 = 6 and c5 = 4 count, giving 24.
    float determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (adjugate) {
        float(*o)[4] = adjugate->m;
        // The left two columns of the adjugate use the minors of the lower rows, the right two
        // those of the upper rows. With the diagonal above, this element is 3 * 4 = 12, and 12 /
        // 24 is the expected 1/2.
        o[0][0] = m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3;
        o[0][1] = -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3;
        o[0][2] = m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3;
        o[0][3] = -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3;

        o[1][0] = -m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1;
        o[1][1] = m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1;
        o[1][2] = -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1;
        o[1][3] = m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1;

        o[2][0] = m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0;
        o[2][1] = -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0;
        o[2][2] = m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0;
        o[2][3] = -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0;

        o[3][0] = -m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0;
        o[3][1] = m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0;
        o[3][2] = -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0;
        o[3][3] = m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0;
    }
    return determinant;
}

}  // namespace

float matrixDeterminant(const Matrix* m) { return adjugateAndDeterminant(*m, nullptr); }

Matrix* matrixInverse(Matrix* out, float* determinant, const Matrix* m) {
    Matrix adjugate;
    float det = adjugateAndDeterminant(*m, &adjugate);
    // Stored before the test, so the caller receives the 0 of a singular matrix too.
    if (determinant) *determinant = det;
    // Only an exact 0 is refused; a nearly singular matrix goes through and yields very large
    // elements.
    if (det == 0.0f) return nullptr;
    *out = adjugate * (1.0f / det);
    return out;
}

Matrix* matrixTranslation(Matrix* out, float x, float y, float z) {
    *out = Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

Matrix* matrixScaling(Matrix* out, float sx, float sy, float sz) {
    *out = Matrix(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

// A quarter turn takes +y to +z, as row 1 (0, c, s) shows.
Matrix* matrixRotationX(Matrix* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = Matrix(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// A quarter turn takes +z to +x, which puts the minus sign in the first row here.
Matrix* matrixRotationY(Matrix* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = Matrix(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

// A quarter turn takes +x to +y.
Matrix* matrixRotationZ(Matrix* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = Matrix(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

Matrix* matrixRotationAxis(Matrix* out, const Vector3* axis, float angle) {
    Vector3 v;
    // The formula below holds only for a unit axis. For the axis (0, 0, 1) it reduces to the
    // matrix of matrixRotationZ.
    vec3Normalize(&v, axis);
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    *out = Matrix(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,
                  t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,
                  t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0,
                  0, 0, 0, 1);
    return out;
}

Matrix* matrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll) {
    // With pitch and yaw both a quarter turn and no roll, +y goes to +z by p and then to +x by y.
    Matrix r, p, y;
    matrixRotationZ(&r, roll);
    matrixRotationX(&p, pitch);
    matrixRotationY(&y, yaw);
    *out = r * p * y;
    return out;
}

Matrix* matrixTransformation2D(Matrix* out, const Vector2* scalingCenter, float scalingRotation,
                               const Vector2* scaling, const Vector2* rotationCenter, float rotation,
                               const Vector2* translation) {
    Matrix result;
    matrixIdentity(&result);
    // Scratch for one factor at a time: each builder returns its address, and the product is taken
    // before the next call overwrites it.
    Matrix step;

    // Without a scaling, its centre and rotation have no effect either.
    if (scaling) {
        Vector2 centre = scalingCenter ? *scalingCenter : Vector2();
        Matrix scale, turn, unturn;
        matrixScaling(&scale, scaling->x, scaling->y, 1.0f);
        matrixRotationZ(&turn, scalingRotation);
        matrixRotationZ(&unturn, -scalingRotation);
        result *= *matrixTranslation(&step, -centre.x, -centre.y, 0.0f);
        // Turning back first lays the scaling axes on x and y. With a scaling of (2, 1) and a
        // scaling rotation of a quarter turn, the y direction is the one doubled.
        result *= unturn;
        result *= scale;
        result *= turn;
        result *= *matrixTranslation(&step, centre.x, centre.y, 0.0f);
    }

    // A missing centre means the origin. About the pivot (1, 0), a quarter turn takes (2, 0) to
    // (1, 0), then (0, 1), then (1, 1).
    Vector2 pivot = rotationCenter ? *rotationCenter : Vector2();
    result *= *matrixTranslation(&step, -pivot.x, -pivot.y, 0.0f);
    result *= *matrixRotationZ(&step, rotation);
    result *= *matrixTranslation(&step, pivot.x, pivot.y, 0.0f);

    // Coming last, the translation is neither scaled nor rotated.
    if (translation) result *= *matrixTranslation(&step, translation->x, translation->y, 0.0f);
    *out = result;
    return out;
}
