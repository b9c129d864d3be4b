// A camera on an on-screen target, sized and given a frustum the way the managed side sets one
// up, plus the transform builders the camera tests share.
#pragma once

#include <cmath>

#include "math/Matrix4x4.h"
#include "math/Transform3D.h"
#include "math/TransformFlags.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"

namespace cameratest {

constexpr float kPi = 3.14159265358979f;

struct Rig {
    // Declared first so that it outlives the camera that points at it.
    Es2ActivityNativeRenderTarget target;
    Camera camera;

    Rig(int width, int height, float zNear = 1.0f, float zFar = 100.0f,
        float fieldOfView = kPi / 2) {
        camera.setRenderTarget(&target);
        target.setSize(width, height);
        camera.setFrustum(zNear, zFar, fieldOfView);
        camera.computeTransform(true);
    }
};

inline Transform3D placement(const float (&rotation)[9], float x, float y, float z,
                             float scale = 1.0f) {
    Transform3D t = Transform3D::neutral();
    for (int i = 0; i < 9; ++i) t.rotation[i] = rotation[i];
    t.translation[0] = x;
    t.translation[1] = y;
    t.translation[2] = z;
    t.scale[0] = t.scale[1] = t.scale[2] = scale;
    recomputeFlags(t);
    return t;
}

constexpr float kNoRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// 90 degrees about +y for column vectors: x goes to -z, so the camera then looks down -x.
constexpr float kTurnedLeft[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};

// The perspective projection a target of this size must hold, from first principles: the
// field of view spans the longer side, so 1 / tan(fov / 2) lands on that side's diagonal
// element and the shorter side's element is scaled by the aspect.
inline matrix4x4 expectedProjection(int w, int h, float zNear, float zFar, float fieldOfView) {
    const float cot = 1.0f / std::tan(fieldOfView / 2);
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    matrix4x4 p{};
    p.m[0] = w <= h ? cot / aspect : cot;
    p.m[5] = w <= h ? cot : cot * aspect;
    p.m[10] = (zNear + zFar) / (zNear - zFar);
    p.m[11] = -1.0f;
    p.m[14] = 2.0f * zNear * zFar / (zNear - zFar);
    return p;
}

}  // namespace cameratest
