// Projection and view builders declared in Matrix4x4.h.
#include <cmath>

#include "math/Matrix4x4.h"

namespace {

matrix4x4 zero4() {
    matrix4x4 out;
    for (float& e : out.m) e = 0.0f;
    return out;
}

// Depth rows shared by Perspective and PerspectiveFov; left-handed flips the sign of z.
void setDepth(matrix4x4& out, float zNear, float zFar, bool rightHanded) {
    const float k = 1.0f / (zNear - zFar);
    out.m[10] = (zNear + zFar) * k;
    out.m[14] = 2.0f * zNear * zFar * k;
    out.m[11] = -1.0f;
    if (!rightHanded) {
        out.m[10] = -out.m[10];
        out.m[11] = 1.0f;
    }
}

// Normalises in place unless the vector is exactly zero, which is left as it is.
void normaliseIfNonZero(vector3& v) {
    if (v.x * v.x + v.y * v.y + v.z * v.z != 0.0f) Vec3NormalizeF(v, v);
}

}  // namespace

matrix4x4 Perspective(float width, float height, float zNear, float zFar, bool rightHanded,
                      bool rotated) {
    matrix4x4 out = zero4();
    const float d = 2.0f * zNear;
    if (rotated) {
        out.m[4] = -d / width;
        out.m[1] = d / height;
    } else {
        out.m[0] = d / width;
        out.m[5] = d / height;
    }
    setDepth(out, zNear, zFar, rightHanded);
    return out;
}

matrix4x4 PerspectiveFov(float fovY, float aspect, float zNear, float zFar, bool rightHanded,
                         bool rotated) {
    matrix4x4 out = zero4();
    const float t = std::tan(fovY / 2.0f);
    if (rotated) {
        out.m[4] = -1.0f / t;
        out.m[1] = aspect / t;
    } else {
        out.m[0] = 1.0f / (aspect * t);
        out.m[5] = 1.0f / t;
    }
    setDepth(out, zNear, zFar, rightHanded);
    return out;
}

matrix4x4 PerspectiveFovRH(float fovY, float aspect, float zNear, float zFar, bool rotated) {
    return PerspectiveFov(fovY, aspect, zNear, zFar, true, rotated);
}

void MatrixPerspectiveFovRHF(matrix4x4& out, float fovY, float aspect, float zNear, float zFar,
                             bool rotated) {
    const float f = 1.0f / std::tan(0.5f * fovY);
    const float a = rotated ? 1.0f / aspect : aspect;
    matrix4x4 p = zero4();
    p.m[0] = f / a;
    p.m[5] = f;
    p.m[10] = (zFar + zNear) / (zNear - zFar);
    p.m[11] = -1.0f;
    p.m[14] = 2.0f * zFar * zNear / (zNear - zFar);
    if (!rotated) {
        out = p;
        return;
    }
    // A quarter turn about z built from the float cosine of pi/2 rather than an exact 0, so the
    // rotated projection carries the same tiny cross terms as one built from a rotation call.
    const float cosQuarterTurn = -0x1.777a5cp-25f;  // bits 0xB33BBD2E
    matrix4x4 r = matrix4x4::Identity();
    r.m[0] = cosQuarterTurn;
    r.m[5] = cosQuarterTurn;
    r.m[1] = 1.0f;
    r.m[4] = -1.0f;
    MatrixMultiplyF(out, p, r);
}

matrix4x4 LookAt(const vector3& eye, const vector3& target, const vector3& up, bool rightHanded) {
    vector3 f = rightHanded ? vector3{eye.x - target.x, eye.y - target.y, eye.z - target.z}
                            : vector3{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    vector3 upDir = up;
    normaliseIfNonZero(f);
    normaliseIfNonZero(upDir);
    vector3 s, u;
    Vec3CrossProductF(s, upDir, f);
    Vec3CrossProductF(u, f, s);
    matrix4x4 out;
    out.m[0] = s.x;
    out.m[4] = s.y;
    out.m[8] = s.z;
    out.m[1] = u.x;
    out.m[5] = u.y;
    out.m[9] = u.z;
    out.m[2] = f.x;
    out.m[6] = f.y;
    out.m[10] = f.z;
    out.m[3] = out.m[7] = out.m[11] = 0.0f;
    out.m[12] = -Vec3DotProductF(s, eye);
    out.m[13] = -Vec3DotProductF(u, eye);
    out.m[14] = -Vec3DotProductF(f, eye);
    out.m[15] = 1.0f;
    return out;
}
