// Column-major 4x4 float matrix (element 4 * column + row, translation in 12, 13, 14), laid out
// as glUniformMatrix4fv takes it untransposed; plus the 4x4 free functions of the library.
//
// Points are column vectors: p'[r] = sum_c m[4c + r] * p[c]. Angles are radians; the rotation
// builders turn column vectors by -angle about their axis (row vectors by +angle).
#pragma once

#include "math/Vector.h"

struct matrix4x4 {
    float m[16];

    // this * b: applying the product applies b first, then this.
    matrix4x4 operator*(const matrix4x4& b) const;
    // Inverse of an affine matrix: reads only the upper-left 3x3 and the translation, taking
    // elements 3, 7, 11, 15 as 0, 0, 0, 1. A singular 3x3 block (determinant exactly 0) gives
    // the identity; no caller checks for that case.
    matrix4x4 inverse() const;
    // Length of the longest image of the unit axes; 1 when the diagonal is exactly 1, 1, 1.
    float calculateMaxScale() const;

    static matrix4x4 Identity();
    static matrix4x4 RotationX(float angle);
    static matrix4x4 RotationY(float angle);
    static matrix4x4 RotationZ(float angle);
};

// Unless noted, out may alias an input.

// out = b * a: the reverse operand order of operator*, a is applied first.
void MatrixMultiplyF(matrix4x4& out, const matrix4x4& a, const matrix4x4& b);
// out = left * right on 16-float arrays, as operator*.
void multiplyMM(float* out, const float* left, const float* right);
void setIdentity(float* m);
// Not provided by this library: writes nothing and logs that it is missing.
void invertM(float* out, float* in);
void MatrixTransposeF(matrix4x4& out, const matrix4x4& in);
void MatrixTranslationF(matrix4x4& out, float x, float y, float z);
void MatrixRotationXF(matrix4x4& out, float angle);
void MatrixRotationYF(matrix4x4& out, float angle);
void MatrixRotationZF(matrix4x4& out, float angle);

// Affine inverse as matrix4x4::inverse, with the determinant formed in double precision.
// Returns 0 and leaves out untouched when the 3x3 block is singular or too ill-conditioned to
// invert in float; 1 otherwise.
int MatrixInverseF(matrix4x4& out, const matrix4x4& in);

// Projections map eye space to clip space. "rotated" is for a screen turned a quarter turn;
// right-handed looks down -z (m11 = -1), left-handed down +z. No divisor is guarded.
//
// width, height: size of the view window at the near plane.
matrix4x4 Perspective(float width, float height, float zNear, float zFar, bool rightHanded,
                      bool rotated);
// fovY: vertical field of view; aspect: width / height.
matrix4x4 PerspectiveFov(float fovY, float aspect, float zNear, float zFar, bool rightHanded,
                         bool rotated);
matrix4x4 PerspectiveFovRH(float fovY, float aspect, float zNear, float zFar, bool rotated);
// Right-handed projection whose quarter turn, when rotated, is applied by a matrix product
// rather than folded into the elements.
void MatrixPerspectiveFovRHF(matrix4x4& out, float fovY, float aspect, float zNear, float zFar,
                             bool rotated);
// View matrix of an eye at eye looking at target. The side vector up x forward is not
// re-normalised, so up should be roughly perpendicular to the line of sight.
matrix4x4 LookAt(const vector3& eye, const vector3& target, const vector3& up, bool rightHanded);

// Solves n linear equations by elimination on the last variable, recursively. rows[i] points
// at n + 1 floats: the constant term, then the coefficients of variables 1..n. The rows are
// modified (swapped and reduced) in place.
void MatrixLinearEqSolveF(float* result, float** rows, int n);
// Solves m * out = in for out.
void TransformBack(vector4* out, const vector4* in, const matrix4x4* m);
