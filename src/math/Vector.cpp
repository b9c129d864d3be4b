/*
 * Multiplies row vectors by 3x3 and 4x4 matrices and provides the normalise, dot and cross
 * helpers.
 */
#include "math/Vector.h"

#include <cmath>

#include "math/Matrix3x3.h"
#include "math/Matrix4x4.h"

const vector4 vector4::X = {1.0f, 0.0f, 0.0f, 0.0f};
const vector4 vector4::Y = {0.0f, 1.0f, 0.0f, 0.0f};
const vector4 vector4::Z = {0.0f, 0.0f, 1.0f, 0.0f};

vector3 vector3::operator*(const matrix3x3& mat) const {
    const float* m = mat.m;
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
            m[6] * x + m[7] * y + m[8] * z};
}

vector3& vector3::operator*=(const matrix3x3& mat) {
    *this = *this * mat;
    return *this;
}

vector4 vector4::operator*(const matrix4x4& mat) const {
    const float* m = mat.m;
    // Each component is the vector dotted with one matrix column, so a translation held in
    // m[12..14] feeds w and leaves x, y and z alone.
    return {m[0] * x + m[1] * y + m[2] * z + m[3] * w, m[4] * x + m[5] * y + m[6] * z + m[7] * w,
            m[8] * x + m[9] * y + m[10] * z + m[11] * w,
            m[12] * x + m[13] * y + m[14] * z + m[15] * w};
}

void Vec3NormalizeF(vector3& out, const vector3& in) {
    // For (3, 4, 0) the sum is 25 and inv is 0.2, which gives (0.6, 0.8, 0).
    const float inv = static_cast<float>(
        1.0 / std::sqrt(static_cast<double>(in.x * in.x + in.y * in.y + in.z * in.z)));
    out.x = in.x * inv;
    out.y = in.y * inv;
    out.z = in.z * inv;
}

float Vec3DotProductF(const vector3& a, const vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void Vec3CrossProductF(vector3& out, const vector3& a, const vector3& b) {
    // Built whole in r first, because each component needs inputs that writing out could
    // overwrite.
    const vector3 r = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    out = r;
}
