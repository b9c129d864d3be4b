#include "render/RenderBinShaderState.h"

#include <algorithm>
#include <cstdint>

#include "geometry/GeometryBuffers.h"
#include "render/RenderBinEntries.h"
#include "render/SequencedState.h"
#include "render/Shape3D.h"

namespace {

// The sort key of a shape in a bin of that pass; no state sorts first. Unique per state like its
// address, but the same in every build of one scene.
uint64_t shaderKey(const Shape3D* shape, int pass) {
    const State* shader = shape->getState(STATE_SHADER, pass);
    return shader != nullptr ? static_cast<const SequencedState*>(shader)->creationSequence() : 0;
}

// How many shapes ahead the loops ask for the state array and the geometry object of the shape
// they will reach (twice as far ahead for the shape itself, half as far for the geometry's own
// arrays): enough to cover a memory access with the work of the shapes in between. Each step
// reads an address the step before brought in.
constexpr size_t kPrefetchAhead = 4;

// From this many shapes on, the draw loop also asks for each shape's geometry object and its
// arrays. A smaller bin's shapes, states and meshes stay in the cache from frame to frame (a
// thousand cubes draw 1-2% slower with the hints in bench_render_bin), a larger one's do not.
constexpr size_t kPrefetchGeometryFrom = 4096;

// Below this length a run is put in order by insertion before the merging starts.
constexpr size_t kInsertionRun = 16;

void insertionSort(RBSSShapeHolder* first, RBSSShapeHolder* last) {
    for (RBSSShapeHolder* i = first + 1; i < last; ++i) {
        const RBSSShapeHolder moving = *i;
        RBSSShapeHolder* j = i;
        // Strictly greater only: equal keys keep their order.
        for (; j > first && (j - 1)->key > moving.key; --j) *j = *(j - 1);
        *j = moving;
    }
}

// Merges the sorted runs [lo, mid) and [mid, hi) of in into out; on equal keys the left one
// goes first.
void mergeRuns(const RBSSShapeHolder* in, size_t lo, size_t mid, size_t hi, RBSSShapeHolder* out) {
    size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi) out[k++] = in[j].key < in[i].key ? in[j++] : in[i++];
    while (i < mid) out[k++] = in[i++];
    while (j < hi) out[k++] = in[j++];
}

}  // namespace

void RenderBinShaderState::removeEntry(Shape3D* shape) {
    removeFirstEntry(mShapes, shape);
}

void RenderBinShaderState::orderByShaderState() {
    const uint64_t edits = Shape3D::stateTableEdits();
    if (!mKeysStale && edits == mKeysReadAtEdit) return;
    const size_t n = mShapes.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kPrefetchAhead < n) __builtin_prefetch(mShapes[i + 2 * kPrefetchAhead].shape);
        if (i + kPrefetchAhead < n) mShapes[i + kPrefetchAhead].shape->prefetchStates(mPass);
        mShapes[i].key = shaderKey(mShapes[i].shape, mPass);
    }
    sortByKey();
    mKeysStale = false;
    mKeysReadAtEdit = edits;
}

void RenderBinShaderState::sortByKey() {
    const size_t n = mShapes.size();
    auto outOfOrder = [](const RBSSShapeHolder& a, const RBSSShapeHolder& b) {
        return b.key < a.key;
    };
    if (std::adjacent_find(mShapes.begin(), mShapes.end(), outOfOrder) == mShapes.end()) return;

    RBSSShapeHolder* data = mShapes.data();
    for (size_t lo = 0; lo < n; lo += kInsertionRun) {
        insertionSort(data + lo, data + std::min(lo + kInsertionRun, n));
    }
    if (n <= kInsertionRun) return;
    mScratch.resize(n);
    RBSSShapeHolder* in = data;
    RBSSShapeHolder* out = mScratch.data();
    for (size_t width = kInsertionRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            mergeRuns(in, lo, mid, hi, out);
        }
        std::swap(in, out);
    }
    if (in != data) std::copy(in, in + n, data);
}

// Each shape is tested against the frustum right before it is drawn, in the sorted order: the
// test reads only the shape and the camera, so the results are those of testing every shape
// first, and the shape's lines are still in the cache when it is drawn.
void RenderBinShaderState::draw(int pass, Camera* camera) {
    mRenderedShapeCount = 0;
    noteMissingPickRegions(camera);
    orderByShaderState();
    const size_t n = mShapes.size();
    const bool prefetchGeometry = n >= kPrefetchGeometryFrom;
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kPrefetchAhead < n) {
            Shape3D* ahead = mShapes[i + 2 * kPrefetchAhead].shape;
            ahead->prefetchForCulling();
            ahead->prefetchForDrawing();
        }
        if (i + kPrefetchAhead < n) {
            const Shape3D* ahead = mShapes[i + kPrefetchAhead].shape;
            ahead->prefetchStates(pass);
            const GeometryBuffers* geometry = ahead->getGeometryBuffer();
            if (prefetchGeometry && geometry != nullptr) geometry->prefetchObject();
        }
        if (prefetchGeometry && i + kPrefetchAhead / 2 < n) {
            const GeometryBuffers* geometry =
                mShapes[i + kPrefetchAhead / 2].shape->getGeometryBuffer();
            if (geometry != nullptr) geometry->prefetchDrawData();
        }
        RBSSShapeHolder& holder = mShapes[i];
        Shape3D* shape = holder.shape;
        holder.visible = shape->inFrustum(camera) != 0 && shape->isVisible();
        if (holder.visible && shape->draw(pass, camera)) ++mRenderedShapeCount;
    }
}
