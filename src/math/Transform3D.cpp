/*
 * Supplies the out-of-line Transform3D members as thin wrappers over the inline ones, with a
 * temporary in multiply when out is also an operand.
 */
#include "math/Transform3D.h"

Transform3D Transform3D::neutral() {
    Transform3D t;
    t.setNeutral();
    return t;
}

void Transform3D::multiply(const Transform3D& b, Transform3D& out) const {
    if (&out != this && &out != &b) {
        compose(*this, b, out);
        return;
    }
    // Built apart from out, which aliases an operand.
    Transform3D r;
    compose(*this, b, r);
    out = r;
}

matrix4x4 Transform3D::toMatrix4x4() const {
    matrix4x4 out;
    toMatrix4x4(out);
    return out;
}
