#include "render/RenderBinPickOnly.h"

#include <algorithm>

#include "render/Shape3D.h"

void RenderBinPickOnly::removeEntry(Shape3D* shape) {
    auto found = std::find(mShapes.begin(), mShapes.end(), shape);
    if (found != mShapes.end()) mShapes.erase(found);
}

// Visibility flags are not read: hidden shapes stay pickable.
void RenderBinPickOnly::draw(int, Camera* camera) {
    for (Shape3D* shape : mShapes) shape->inFrustum(camera);
}
