#include "render/RenderBinParallaxTransparency.h"

#include <algorithm>
#include <cmath>

#include "render/Camera.h"
#include "render/RenderBinEntries.h"
#include "render/RenderState.h"
#include "render/Shape3D.h"

// Farther first. A NaN distance compares false both ways, so it counts as equal to all.
bool sortParallaxTransparency(const ShapeHolder& a, const ShapeHolder& b) {
    return a.distance > b.distance;
}

void RenderBinParallaxTransparency::removeEntry(Shape3D* shape) {
    removeFirstEntry(mShapes, shape);
}

float RenderBinParallaxTransparency::distanceToCamera(Shape3D* shape, Camera*) {
    const Sphere& bound = shape->getWorldBound();
    vector3 center = bound.getPosition();
    if (bound.getBoundType() != Sphere::kBoundType) {
        const float* t = shape->getWorldTF3D()->translation;
        center = {t[0], t[1], t[2]};
    }
    const float dx = mCameraPosition[0] - center.x;
    const float dy = mCameraPosition[1] - center.y;
    const float dz = mCameraPosition[2] - center.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void RenderBinParallaxTransparency::sort(Camera* camera, int pass) {
    // The eye is where the inverse view matrix puts the origin. A camera's decomposed world
    // transform holds the view transform (it is inverted in place), so its translation is not
    // the eye's position once the camera has moved.
    const float* eyeToWorld = camera->getInverseWorldTransform()->m;
    for (int i = 0; i < 3; ++i) mCameraPosition[i] = eyeToWorld[12 + i];
    for (ShapeHolder& holder : mShapes) {
        holder.visible = false;
        if (!holder.shape->isVisible()) continue;
        if (holder.shape->inFrustum(camera) == 0) continue;
        holder.visible = true;
        const auto* renderState =
            static_cast<const RenderState*>(holder.shape->getState(STATE_RENDER, pass));
        const float offset = renderState != nullptr ? renderState->getRenderOffset() : 0.0f;
        holder.distance = distanceToCamera(holder.shape, camera) + offset;
    }
    std::stable_sort(mShapes.begin(), mShapes.end(), sortParallaxTransparency);
}

void RenderBinParallaxTransparency::draw(int pass, Camera* camera) {
    mRenderedShapeCount = 0;
    noteMissingPickRegions(camera);
    sort(camera, pass);
    for (ShapeHolder& holder : mShapes) {
        if (!holder.visible) continue;
        if (holder.shape->draw(pass, camera)) ++mRenderedShapeCount;
    }
}
