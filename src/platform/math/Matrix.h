#pragma once
// The 4 x 4 float matrix of the row-vector convention: a point is a row vector multiplied on the
// left (p' = p * M), so transformations concatenate left to right and the translation sits in the
// fourth row (_41, _42, _43). Elements are reachable as _11.._44, as m[row][column] and through
// operator()(row, column), all zero-based for m and operator().
//
// The free functions take the output first and return it; the output may alias an input. A new
// matrix is all zero unless given elements.
#include "platform/math/Vectors.h"

struct Matrix {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };

    Matrix() : m{} {}
    explicit Matrix(const float* f);
    Matrix(float f11, float f12, float f13, float f14,
           float f21, float f22, float f23, float f24,
           float f31, float f32, float f33, float f34,
           float f41, float f42, float f43, float f44);

    float& operator()(unsigned row, unsigned column) { return m[row][column]; }
    float operator()(unsigned row, unsigned column) const { return m[row][column]; }

    operator float*() { return &_11; }
    operator const float*() const { return &_11; }

    Matrix& operator*=(const Matrix& other);
    Matrix& operator+=(const Matrix& other);
    Matrix& operator-=(const Matrix& other);
    Matrix& operator*=(float s);
    Matrix& operator/=(float s);

    Matrix operator+() const { return *this; }
    Matrix operator-() const;
    Matrix operator*(const Matrix& other) const;
    Matrix operator+(const Matrix& other) const;
    Matrix operator-(const Matrix& other) const;
    Matrix operator*(float s) const;
    Matrix operator/(float s) const;
    friend Matrix operator*(float s, const Matrix& matrix) { return matrix * s; }

    bool operator==(const Matrix& other) const;
    bool operator!=(const Matrix& other) const { return !(*this == other); }
};

static_assert(sizeof(Matrix) == 64, "a matrix is sixteen packed floats");

Matrix* matrixIdentity(Matrix* out);
bool matrixIsIdentity(const Matrix* m);

// out = a * b: the transformation a followed by b.
Matrix* matrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
Matrix* matrixTranspose(Matrix* out, const Matrix* m);
float matrixDeterminant(const Matrix* m);
// The inverse of m; the determinant is stored when wanted. A singular matrix (determinant 0)
// returns null and leaves out untouched.
Matrix* matrixInverse(Matrix* out, float* determinant, const Matrix* m);

Matrix* matrixTranslation(Matrix* out, float x, float y, float z);
Matrix* matrixScaling(Matrix* out, float sx, float sy, float sz);

// Rotations by an angle in radians, clockwise when looking along the axis toward the origin
// (left-handed sense).
Matrix* matrixRotationX(Matrix* out, float angle);
Matrix* matrixRotationY(Matrix* out, float angle);
Matrix* matrixRotationZ(Matrix* out, float angle);
// The axis need not be unit length.
Matrix* matrixRotationAxis(Matrix* out, const Vector3* axis, float angle);
// Roll about z first, then pitch about x, then yaw about y.
Matrix* matrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll);

// A transformation in the xy plane: scaling (about the scaling centre, along axes turned by the
// scaling rotation), then rotation about the rotation centre, then translation. A null vector
// stands for the identity of its step.
Matrix* matrixTransformation2D(Matrix* out, const Vector2* scalingCenter, float scalingRotation,
                               const Vector2* scaling, const Vector2* rotationCenter, float rotation,
                               const Vector2* translation);
