#include "math/Transform3D.h"

#include "math/Matrix3x3.h"

namespace {

void setNeutral(Transform3D& t) {
    for (float& e : t.rotation) e = 0.0f;
    t.rotation[0] = t.rotation[4] = t.rotation[8] = 1.0f;
    t.translation[0] = t.translation[1] = t.translation[2] = 0.0f;
    t.scale[0] = t.scale[1] = t.scale[2] = 1.0f;
    t.flags = 0;
}

}  // namespace

Transform3D Transform3D::neutral() {
    Transform3D t;
    setNeutral(t);
    return t;
}

void Transform3D::multiply(const Transform3D& b, Transform3D& out) const {
    const Transform3D& a = *this;
    if (a.flags == 0) {
        if (b.flags == 0) {
            setNeutral(out);
        } else {
            out = b;
        }
        return;
    }
    if (b.flags == 0) {
        out = a;
        return;
    }

    // Built apart from out, which may alias a or b.
    Transform3D r;
    for (int i = 0; i < 3; ++i) r.scale[i] = a.scale[i] * b.scale[i];

    const bool aRotates = (a.flags & ROTATION) != 0;
    const bool bRotates = (b.flags & ROTATION) != 0;
    if (aRotates && bRotates) {
        multM3M3(r.rotation, a.rotation, b.rotation);
    } else if (aRotates || bRotates) {
        const float* source = aRotates ? a.rotation : b.rotation;
        for (int i = 0; i < 9; ++i) r.rotation[i] = source[i];
    } else {
        for (float& e : r.rotation) e = 0.0f;
        r.rotation[0] = r.rotation[4] = r.rotation[8] = 1.0f;
    }

    if (b.flags & TRANSLATION) {
        if (aRotates) {
            multM3V3(r.translation, a.rotation, b.translation);
        } else {
            for (int i = 0; i < 3; ++i) r.translation[i] = b.translation[i];
        }
        if (a.flags & SCALE) {
            for (int i = 0; i < 3; ++i) r.translation[i] *= a.scale[i];
        }
    } else {
        r.translation[0] = r.translation[1] = r.translation[2] = 0.0f;
    }
    if (a.flags & TRANSLATION) {
        for (int i = 0; i < 3; ++i) r.translation[i] += a.translation[i];
    }

    r.flags = a.flags | b.flags;
    out = r;
}

matrix4x4 Transform3D::toMatrix4x4() const {
    matrix4x4 out;
    float* m = out.m;
    const bool unitScale = scale[0] == 1.0f && scale[1] == 1.0f && scale[2] == 1.0f;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            m[4 * c + r] = unitScale ? rotation[3 * c + r] : rotation[3 * c + r] * scale[c];
        }
        m[4 * c + 3] = 0.0f;
    }
    m[12] = translation[0];
    m[13] = translation[1];
    m[14] = translation[2];
    m[15] = 1.0f;
    return out;
}
