// Draws nothing: refreshes every shape's pick-region mask against the camera, for shapes that
// take part in picking without being rendered.
#pragma once

#include <vector>

#include "render/RenderBin.h"

class RenderBinPickOnly : public RenderBin {
public:
    explicit RenderBinPickOnly(int pass) : RenderBin(pass, "RenderBinPickOnly::draw") {}

    void draw(int pass, Camera* camera) override;
    int getTotalShapeCount() override { return static_cast<int>(mShapes.size()); }
    int getRenderedShapeCount() override { return mRenderedShapeCount; }

protected:
    void clearEntries() override { mShapes.clear(); }
    void addEntry(Shape3D* shape) override { mShapes.push_back(shape); }
    void removeEntry(Shape3D* shape) override;

private:
    std::vector<Shape3D*> mShapes;
    int mRenderedShapeCount = 0;  // never changes: nothing is drawn
};
