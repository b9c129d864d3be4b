// Flags of a Transform3D from its parts, by exact comparison with the neutral values: the
// managed side sends neutral parts as exact 0s and 1s, and a neutral part must cost nothing
// in Transform3D::multiply.
#pragma once

#include "math/Transform3D.h"

inline bool isIdentityRotation(const float* r) {
    static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        if (r[i] != kIdentity[i]) return false;
    }
    return true;
}

inline uint32_t scaleAndTranslationFlags(const Transform3D& t) {
    uint32_t flags = 0;
    if (t.scale[0] != 1.0f || t.scale[1] != 1.0f || t.scale[2] != 1.0f) flags = Transform3D::SCALE;
    if (t.translation[0] != 0.0f || t.translation[1] != 0.0f || t.translation[2] != 0.0f) {
        flags |= Transform3D::TRANSLATION;
    }
    return flags;
}

inline void recomputeFlags(Transform3D& t) {
    t.flags = scaleAndTranslationFlags(t);
    if (!isIdentityRotation(t.rotation)) t.flags |= Transform3D::ROTATION;
}
