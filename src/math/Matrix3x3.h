// Column-major 3x3 float matrix (element 3 * column + row), laid out as glUniformMatrix3fv
// takes it untransposed; plus the 3x3 helpers on plain float arrays used on the frame path.
#pragma once

struct matrix4x4;

struct matrix3x3 {
    float m[9];

    // Uninitialised, like the other math values; matrix3x3{} gives zeros.
    matrix3x3() = default;
    // Lets matrix3x3 m = {{...}} fill the nine elements as it would for an aggregate, instead
    // of silently reaching the matrix4x4 constructor through brace elision.
    matrix3x3(const float (&elements)[9]);
    // Upper-left 3x3 block of m. Explicit so that a matrix4x4 never slips into a 3x3
    // parameter unnoticed.
    explicit matrix3x3(const matrix4x4& m);

    static matrix3x3 Identity();
};

// The helpers below take 9-float arrays (3 for vectors). Output may alias any input.

float determinantM3(const float* m);
// Adjugate times 1/det. Not guarded: a singular matrix yields non-finite elements.
void inverseM3(float* out, const float* in);
// out = a * b (b applied first).
void multM3M3(float* out, const float* a, const float* b);
// out = m * v.
void multM3V3(float* out, const float* m, const float* v);
