// Draws the visible shapes grouped by shader state, so that consecutive draws share one
// ShaderState and the render manager switches programs as seldom as possible. The grouping
// follows the shader states of the pass the bin was created for, whatever pass it draws; the
// groups come in the order their shader states were created (SequencedState), so a scene built
// the same way draws in the same order in every process.
//
// The key: per shape, the creation sequence of its shader state in the bin's pass, 0 without
// one; equal keys keep the order of the previous frame (a stable sort). The keys are read again
// only when shapes were added or some state table was edited (Shape3D::stateTableEdits).
//
// Why the sort is written by hand: std::stable_sort takes a temporary buffer from the heap at
// every call, an allocation on the frame path, and does its full work on a list that is already
// in order, which is the usual frame. Here an ordered list costs one pass, and an unordered one
// insertion-sorted runs merged through a scratch vector that keeps its capacity.
#pragma once

#include <cstdint>
#include <vector>

#include "render/RenderBin.h"

struct RBSSShapeHolder {
    Shape3D* shape;
    bool visible;
    // The creation sequence of the shape's shader state for the bin's pass (0 without one), read
    // again only after the list or some shape's state table changed: the sort compares these
    // instead of walking every shape's state table on each comparison.
    uint64_t key;
};

class RenderBinShaderState : public RenderBin {
public:
    explicit RenderBinShaderState(int pass) : RenderBin(pass, "RenderBinShaderState::draw") {}

    void draw(int pass, Camera* camera) override;
    int getTotalShapeCount() override { return static_cast<int>(mShapes.size()); }
    int getRenderedShapeCount() override { return mRenderedShapeCount; }

protected:
    void clearEntries() override {
        mShapes.clear();
        mKeysStale = true;
    }
    void addEntry(Shape3D* shape) override {
        mShapes.push_back({shape, false, 0});
        mKeysStale = true;
    }
    void removeEntry(Shape3D* shape) override;

private:
    // The stable sort by shader state. The keys are read again, and their order checked, only
    // when entries were added since, or a shape's state table was edited anywhere (a
    // process-wide count): otherwise the list is still in the order of the last sort.
    void orderByShaderState();
    // The stable sort by key: nothing to do when the list is in order (the usual frame, since
    // the order persists), otherwise merges through mScratch, which keeps its capacity.
    void sortByKey();

    std::vector<RBSSShapeHolder> mShapes;
    std::vector<RBSSShapeHolder> mScratch;
    bool mKeysStale = true;
    uint64_t mKeysReadAtEdit = 0;
    int mRenderedShapeCount = 0;
};
