// Draws the visible shapes from the farthest to the nearest as seen from the camera, each
// distance biased by the shape's render offset, for blended shapes.
#pragma once

#include <vector>

#include "render/RenderBin.h"

struct ShapeHolder {
    Shape3D* shape;
    bool visible;
    float distance;
};

class RenderBinParallaxTransparency : public RenderBin {
public:
    explicit RenderBinParallaxTransparency(int pass)
        : RenderBin(pass, "RenderBinParallaxTransparency::draw") {}

    void draw(int pass, Camera* camera) override;
    int getTotalShapeCount() override { return static_cast<int>(mShapes.size()); }
    int getRenderedShapeCount() override { return mRenderedShapeCount; }

    // Visibility and back-to-front order for the pass; hidden shapes are not frustum-tested and
    // keep the distance of their last visible sort.
    void sort(Camera* camera, int pass);
    // Distance from the camera position of the last sort to the shape's centre, unbiased.
    float distanceToCamera(Shape3D* shape, Camera* camera);

protected:
    void clearEntries() override { mShapes.clear(); }
    void addEntry(Shape3D* shape) override { mShapes.push_back({shape, false, 0.0f}); }
    void removeEntry(Shape3D* shape) override;

private:
    std::vector<ShapeHolder> mShapes;
    int mRenderedShapeCount = 0;
    float mCameraPosition[3] = {0, 0, 0};
};

bool sortParallaxTransparency(const ShapeHolder& a, const ShapeHolder& b);
