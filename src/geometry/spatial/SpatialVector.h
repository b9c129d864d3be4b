// Small vector3 helpers shared by the bound and frustum sources (not a public interface).
#pragma once

#include <cmath>

#include "math/Vector.h"

namespace spatial {

inline vector3 add(vector3 const& a, vector3 const& b) {
    return vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

inline vector3 sub(vector3 const& a, vector3 const& b) {
    return vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

inline vector3 scaled(vector3 const& v, float s) {
    return vector3{v.x * s, v.y * s, v.z * s};
}

// Single precision and a guard for the zero vector, unlike Vec3NormalizeF: a degenerate plane
// or view basis must stay zero (distance 0 everywhere) rather than turn into NaNs.
inline vector3 normalizedUnlessZero(vector3 const& v) {
    const float length = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return v;
    return vector3{v.x / length, v.y / length, v.z / length};
}

}  // namespace spatial
