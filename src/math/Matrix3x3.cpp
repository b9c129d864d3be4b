/*
 * Builds column-major 3x3 matrices and computes determinants, inverses and products on plain float
 * arrays, finishing every read of the inputs before the first write to the output.
 */
#include "math/Matrix3x3.h"

#include "math/Matrix4x4.h"

matrix3x3::matrix3x3(const float (&e)[9])
    : m{e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]} {}

// Column c starts at src.m[4 * c]: elements 3, 7 and 11 of the fourth row and the whole
// translation column are skipped.
matrix3x3::matrix3x3(const matrix4x4& src)
    : m{src.m[0], src.m[1], src.m[2], src.m[4], src.m[5], src.m[6], src.m[8], src.m[9], src.m[10]} {
}

matrix3x3 matrix3x3::Identity() {
    return matrix3x3({1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f});
}

float determinantM3(const float* m) {
    return (m[4] * m[8] - m[7] * m[5]) * m[0] - (m[8] * m[1] - m[7] * m[2]) * m[3] +
           (m[1] * m[5] - m[2] * m[4]) * m[6];
}

void inverseM3(float* out, const float* m) {
    // Taken before anything is written, since out may be m. For a diagonal of 2, 4, 5 the
    // determinant is 40, r0 is 20 and out[0] becomes 0.5.
    const float inv = 1.0f / determinantM3(m);
    const float r0 = m[4] * m[8] - m[7] * m[5];
    const float r1 = m[2] * m[7] - m[1] * m[8];
    const float r2 = m[1] * m[5] - m[2] * m[4];
    const float r3 = m[5] * m[6] - m[3] * m[8];
    const float r4 = m[0] * m[8] - m[2] * m[6];
    const float r5 = m[2] * m[3] - m[0] * m[5];
    const float r6 = m[3] * m[7] - m[4] * m[6];
    const float r7 = m[1] * m[6] - m[0] * m[7];
    const float r8 = m[0] * m[4] - m[1] * m[3];
    out[0] = r0 * inv;
    out[1] = r1 * inv;
    out[2] = r2 * inv;
    out[3] = r3 * inv;
    out[4] = r4 * inv;
    out[5] = r5 * inv;
    out[6] = r6 * inv;
    out[7] = r7 * inv;
    out[8] = r8 * inv;
}

void multM3M3(float* out, const float* a, const float* b) {
    float r[9];
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            // Row of a times column c of b, gathered in r because a later column still needs all
            // of a.
            r[3 * c + row] =
                a[row] * b[3 * c] + a[3 + row] * b[3 * c + 1] + a[6 + row] * b[3 * c + 2];
        }
    }
    for (int i = 0; i < 9; ++i) out[i] = r[i];
}

void multM3V3(float* out, const float* m, const float* v) {
    const float x = v[0], y = v[1], z = v[2];
    out[0] = m[0] * x + m[3] * y + m[6] * z;
    out[1] = m[1] * x + m[4] * y + m[7] * z;
    out[2] = m[2] * x + m[5] * y + m[8] * z;
}
