// The camera the frustum tests share: eye at (1, 2, 3) looking along +x with +z up, so the
// frustum's right is -y. Vertical field of view pi/2 and width / height 2 make the half
// extents at depth t exactly 2t wide and t high; near 1, far 11.
#pragma once

#include <cmath>

#include "geometry/spatial/FrustumG.h"

namespace frustum_fixture {

constexpr float kAngle = 1.5707963267948966f;
constexpr float kRatio = 2.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 11.0f;

const vector3 kEye{1, 2, 3};
const vector3 kLookAt{11, 2, 3};
const vector3 kUp{0, 0, 1};

// The camera basis, written out rather than derived.
const vector3 kRight{0, -1, 0};
const vector3 kUpAxis{0, 0, 1};
const vector3 kForward{1, 0, 0};

inline vector3 cameraPoint(float right, float up, float forward) {
    return vector3{kEye.x + kRight.x * right + kUpAxis.x * up + kForward.x * forward,
                   kEye.y + kRight.y * right + kUpAxis.y * up + kForward.y * forward,
                   kEye.z + kRight.z * right + kUpAxis.z * up + kForward.z * forward};
}

// u and v in [-1, 1] span the frustum's cross-section at that depth (left to right, bottom to
// top).
inline vector3 viewPoint(float u, float v, float depth) {
    return cameraPoint(u * kRatio * depth, v * depth, depth);
}

inline void place(FrustumG& frustum) {
    frustum.setCamInternals(kAngle, kRatio, kNear, kFar);
    frustum.setCamDef(kEye, kLookAt, kUp);
}

}  // namespace frustum_fixture
