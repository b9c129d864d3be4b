#include "math/Matrix4x4.h"

#include <cmath>

#include "bridge/Log.h"

namespace {

// Shared by operator*, multiplyMM and MatrixMultiplyF so the three cannot drift apart.
// Writes through a local copy so that out may alias either operand.
inline void multiply4(float* out, const float* l, const float* r) {
    float p[16];
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            p[4 * c + row] = l[row] * r[4 * c] + l[4 + row] * r[4 * c + 1] +
                             l[8 + row] * r[4 * c + 2] + l[12 + row] * r[4 * c + 3];
        }
    }
    for (int i = 0; i < 16; ++i) out[i] = p[i];
}

inline void identity4(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Writes the affine inverse of the 3x3 block and translation of m into out, given the
// determinant of the block. Shared by the float and the double-checked inverse.
template <typename Det>
inline void affineInverse(float* out, const float* m, Det det) {
    const float b0 = static_cast<float>((m[5] * m[10] - m[9] * m[6]) / det);
    const float b1 = static_cast<float>(-(m[1] * m[10] - m[9] * m[2]) / det);
    const float b2 = static_cast<float>((m[1] * m[6] - m[5] * m[2]) / det);
    const float b4 = static_cast<float>(-(m[4] * m[10] - m[8] * m[6]) / det);
    const float b5 = static_cast<float>((m[0] * m[10] - m[8] * m[2]) / det);
    const float b6 = static_cast<float>(-(m[0] * m[6] - m[4] * m[2]) / det);
    const float b8 = static_cast<float>((m[4] * m[9] - m[5] * m[8]) / det);
    const float b9 = static_cast<float>(-(m[0] * m[9] - m[8] * m[1]) / det);
    const float b10 = static_cast<float>((m[0] * m[5] - m[4] * m[1]) / det);
    const float t0 = m[12], t1 = m[13], t2 = m[14];
    out[0] = b0;
    out[1] = b1;
    out[2] = b2;
    out[3] = 0.0f;
    out[4] = b4;
    out[5] = b5;
    out[6] = b6;
    out[7] = 0.0f;
    out[8] = b8;
    out[9] = b9;
    out[10] = b10;
    out[11] = 0.0f;
    out[12] = -(b0 * t0 + b4 * t1 + b8 * t2);
    out[13] = -(b1 * t0 + b5 * t1 + b9 * t2);
    out[14] = -(b2 * t0 + b6 * t1 + b10 * t2);
    out[15] = 1.0f;
}

// Sums the six products of the 3x3 determinant into their non-negative and negative parts;
// keeping the signs apart is what lets MatrixInverseF judge how much cancellation happened.
template <typename T>
inline void determinantParts(const float* m, T& positive, T& negative) {
    const T products[6] = {
        T(m[0]) * m[5] * m[10], T(m[4]) * m[9] * m[2],   T(m[8]) * m[1] * m[6],
        -T(m[8]) * m[5] * m[2], -T(m[4]) * m[1] * m[10], -T(m[0]) * m[9] * m[6],
    };
    positive = 0;
    negative = 0;
    for (T p : products) {
        if (p >= 0) {
            positive += p;
        } else {
            negative += p;
        }
    }
}

}  // namespace

matrix4x4 matrix4x4::operator*(const matrix4x4& b) const {
    matrix4x4 out;
    multiply4(out.m, m, b.m);
    return out;
}

matrix4x4 matrix4x4::inverse() const {
    float positive, negative;
    determinantParts(m, positive, negative);
    const float det = negative + positive;
    matrix4x4 out;
    if (det == 0.0f) {
        // Singular: nobody checks, so hand back something harmless rather than infinities.
        identity4(out.m);
        return out;
    }
    affineInverse(out.m, m, det);
    return out;
}

float matrix4x4::calculateMaxScale() const {
    if (m[0] == 1.0f && m[5] == 1.0f && m[10] == 1.0f) return 1.0f;
    const vector4* axes[3] = {&vector4::X, &vector4::Y, &vector4::Z};
    float largest = 0.0f;
    for (const vector4* e : axes) {
        float lengthSquared = 0.0f;
        for (int row = 0; row < 4; ++row) {
            const float image =
                m[row] * e->x + m[4 + row] * e->y + m[8 + row] * e->z + m[12 + row] * e->w;
            lengthSquared += image * image;
        }
        if (lengthSquared > largest) largest = lengthSquared;
    }
    return std::sqrt(largest);
}

matrix4x4 matrix4x4::Identity() {
    matrix4x4 out;
    identity4(out.m);
    return out;
}

matrix4x4 matrix4x4::RotationX(float angle) {
    matrix4x4 out;
    MatrixRotationXF(out, angle);
    return out;
}

matrix4x4 matrix4x4::RotationY(float angle) {
    matrix4x4 out;
    MatrixRotationYF(out, angle);
    return out;
}

matrix4x4 matrix4x4::RotationZ(float angle) {
    matrix4x4 out;
    MatrixRotationZF(out, angle);
    return out;
}

void MatrixMultiplyF(matrix4x4& out, const matrix4x4& a, const matrix4x4& b) {
    multiply4(out.m, b.m, a.m);
}

void multiplyMM(float* out, const float* left, const float* right) {
    multiply4(out, left, right);
}

void setIdentity(float* m) {
    identity4(m);
}

void invertM(float*, float*) {
    loge_impl("Matrix4x4", "invertM not implemented\n");
}

void MatrixTransposeF(matrix4x4& out, const matrix4x4& in) {
    float t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) t[4 * c + r] = in.m[4 * r + c];
    }
    for (int i = 0; i < 16; ++i) out.m[i] = t[i];
}

void MatrixTranslationF(matrix4x4& out, float x, float y, float z) {
    identity4(out.m);
    out.m[12] = x;
    out.m[13] = y;
    out.m[14] = z;
}

void MatrixRotationXF(matrix4x4& out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    identity4(out.m);
    out.m[5] = c;
    out.m[6] = -s;
    out.m[9] = s;
    out.m[10] = c;
}

void MatrixRotationYF(matrix4x4& out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    identity4(out.m);
    out.m[0] = c;
    out.m[2] = s;
    out.m[8] = -s;
    out.m[10] = c;
}

void MatrixRotationZF(matrix4x4& out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    identity4(out.m);
    out.m[0] = c;
    out.m[1] = -s;
    out.m[4] = s;
    out.m[5] = c;
}

int MatrixInverseF(matrix4x4& out, const matrix4x4& in) {
    double positive, negative;
    determinantParts(in.m, positive, negative);
    const double det = negative + positive;
    // The ratio compares the determinant with the magnitude of the terms it came from: a tiny
    // ratio means they cancelled and the inverse would be mostly rounding noise.
    if (det == 0.0 || std::fabs(det / (positive - negative)) < 1.0e-15) return 0;
    affineInverse(out.m, in.m, det);
    return 1;
}
