// The drawable node: a geometry (not owned), up to eight passes of ten state slots each (the
// pass arrays are owned, the states are not), a world bounding sphere that follows the world
// matrix lazily, and the queries built on them: frustum regions, ray hit tests, projection.
// Bone palettes are filled by the model-import shapes and read by skinned drawing; the base
// shape neither allocates nor frees them.
//
// The shape holds its geometry and every distinct state of its slots through a Hold (one list
// node per distinct state, made at set time): a geometry or state destroyed while held is
// taken out here, and the shape then behaves as one that never had it.
#pragma once

#include <atomic>
#include <cstdint>

#include "bridge/Holders.h"
#include "geometry/spatial/Sphere.h"
#include "render/StateName.h"
#include "scene/Node.h"

class Camera;
class GeometryBuffers;
class State;

class Shape3D : public Node {
public:
    Shape3D();
    ~Shape3D() override;

    void setWorldTransform(const matrix4x4& world) override;
    bool isShape() const override { return true; }
    // Node's, and noted: a geometry or state destroyed while a live shape holds it is logged.
    void setLive(bool live, RenderManager* renderManager) override;

    void setGeometryBuffer(GeometryBuffers* geometry);
    GeometryBuffers* getGeometryBuffer() const { return mGeometry; }

    // Installs a pass's array of STATE_COUNT slots (ownership passes to the shape); null removes
    // and frees the pass's array. Passes outside 0..PASS_COUNT-1 are refused with a log line.
    void setStates(State** states, int pass);
    // Sets one slot, creating the pass's array when a state arrives for a pass without one.
    void setState(State* state, int slot, int pass);
    State* getState(StateName slot, int pass) const {
        State* const* states = getStates(pass);
        return states != nullptr && isValidSlot(slot) ? states[slot] : nullptr;
    }
    // Read-only, so that every edit goes through setStates or setState and is counted.
    State* const* getStates(int pass) const {
        return isValidPass(pass) ? mStateTable[pass] : nullptr;
    }
    // How many times any shape's state table was edited (setStates or setState, the only
    // writers): a bin that sorted by states at one count knows its order still holds at the
    // same count. Shared by every view's thread: an edit elsewhere only costs a bin one sort.
    static uint64_t stateTableEdits() { return sStateTableEdits.load(std::memory_order_relaxed); }

    // Applies the pass's states through the render manager, then draws the geometry. A shape
    // whose geometry or shader state lost its GL objects with the context and has not been
    // made live since draws nothing, touches no GL state and logs that once until it draws
    // again; it returns false then, and the bins do not count it. Otherwise true, also when a
    // pass without states or a shape that is not live is logged and draws nothing.
    bool draw(int pass, Camera* camera);
    // draw() called by the app for this shape alone (Es2Shape3D.drawImpl): with lean drawing on
    // it is a lean span of its own, checked once under "Shape3D::draw".
    bool drawAlone(int pass, Camera* camera);
    Camera* getCurrentCamera() const { return mCurrentCamera; }

    // For reading: the region mask kept between frustum tests trusts the bound to change only
    // with the world matrix or the geometry's bound.
    Sphere& getWorldBound();
    int inFrustum(vector3& center, float radius, Camera* camera);
    int inFrustum(Camera* camera);
    int getRegionMask() const { return mRegionMask; }
    float getMaxScale() const { return mMaxScale; }
    const matrix4x4& getInverseWorldMatrix() const { return mInverseWorldMatrix; }

    // Ray (in the camera's eye space) against the world bounding sphere.
    bool hitTest(Camera* camera, vector4 origin, vector3 direction);
    // Ray (in the camera's eye space) against the geometry's triangles.
    bool hitTest(Camera* camera, vector4 origin, vector3 direction, float* uvt, float* point);
    // As the triangle hitTest, for the triangle met nearest in front of the origin (t >= 0),
    // whatever the list order. t is the ray parameter in eye space as in object space (the
    // mapping is affine), so with a unit direction it is the eye-space distance.
    bool pickNearest(Camera* camera, vector4 origin, vector3 direction, float* uvt, float* point);
    bool project(Camera* camera, vector3 point, vector3& out);

    // Skinning palettes, one per bone batch.
    float* getBoneTransform(int batch) const;
    float* getBoneTransformIT(int batch) const;
    void setBoneTransforms(float** palettes, float** inverseTransposePalettes);
    bool hasBones() const { return mHasBones; }
    // True the first time a shader state that takes no bones draws this shape while it has
    // bones, false ever after: the line that says so comes once per shape.
    bool firstDrawWithoutBones() {
        if (mDrawnWithoutBones) return false;
        mDrawnWithoutBones = true;
        return true;
    }
    // The same for a bone batch larger than the palette of the shader state drawing it.
    bool firstBatchPastPalette() {
        if (mBatchPastPaletteLogged) return false;
        mBatchPastPaletteLogged = true;
        return true;
    }

    static bool isValidPass(int pass) { return pass >= 0 && pass < PASS_COUNT; }
    static bool isValidSlot(int slot) { return slot >= 0 && slot < STATE_COUNT; }

    // The entries of the bins that hold the shape (RenderBin's Listings): its destruction
    // leaves exactly those bins.
    Holders& bins() { return mBins; }

    // Hints for the bins, which walk thousands of shapes a frame in an order unrelated to where
    // the shapes lie in memory. Only the cache is affected. The shape's own lines are asked for
    // first; the pass's state array, whose address is in them, some shapes later. From
    // mGeometry to the first passes' slots of mStateTable no two addresses asked for are a line
    // apart, so every line in between comes too.
    void prefetchForCulling() const {
        __builtin_prefetch(&mVisible);
        __builtin_prefetch(&mGeometry);
        __builtin_prefetch(&mCachedGeometryBound);
        __builtin_prefetch(&mStateTable[0]);
    }
    void prefetchForDrawing() const {
        __builtin_prefetch(&mWorldMatrix.m[0]);
        __builtin_prefetch(&mWorldMatrix.m[15]);
    }
    // The array's STATE_COUNT pointers span two lines unless it starts near one's beginning;
    // the draw reads every slot.
    void prefetchStates(int pass) const {
        if (!isValidPass(pass) || mStateTable[pass] == nullptr) return;
        __builtin_prefetch(mStateTable[pass]);
        __builtin_prefetch(mStateTable[pass] + STATE_COUNT - 1);
    }

private:
    static std::atomic<uint64_t> sStateTableEdits;

    struct StateHold;
    static bool geometryLost(void* shape, Hold& hold);
    static bool stateLost(void* shape, Hold& hold);
    static bool renderManagerLost(void* shape, Hold& hold);
    // After an edit of the slots: a hold for every distinct state listed, none for others.
    void syncStateHolds();
    bool listsState(const State* state) const;
    // The world bound and region mask of a shape that never had geometry.
    void forgetGeometryBound();

    void refreshWorldBound();
    bool geometryBoundChanged(const Bound& bound) const;
    // What of the shape has not been made live since a context loss, null when nothing.
    const char* lostWithContext(State** states) const;

    // What a frame reads, together (with Node's first lines and world matrix): the bins test and
    // draw thousands of shapes a frame, and each line of a shape is a miss of its own. The state
    // table comes last, so that the common passes' arrays are in the lines with the rest.
    GeometryBuffers* mGeometry = nullptr;
    Camera* mCurrentCamera = nullptr;
    Sphere mWorldBound;
    Sphere mCachedGeometryBound;
    // The revision of the pick regions mRegionMask was computed against with the present world
    // bound; 0 when it must be computed again (no frustum has revision 0).
    uint64_t mRegionsRevision = 0;
    int mRegionMask = 0;
    float mMaxScale = 1.0f;
    bool mBoundDirty = true;
    bool mHasBones = false;
    bool mNotLiveLogged = false;
    bool mLive = false;
    bool mDrawnWithoutBones = false;
    bool mBatchPastPaletteLogged = false;
    // Per pass: the owned array of STATE_COUNT slots, or null.
    State** mStateTable[PASS_COUNT] = {};

    matrix4x4 mInverseWorldMatrix;
    float** mBoneTransforms = nullptr;
    float** mBoneTransformsIT = nullptr;
    Hold mGeometryHold{this, &Shape3D::geometryLost};
    Holders mBins;
    Hold mRenderManagerHold{this, &Shape3D::renderManagerLost};
    StateHold* mStateHolds = nullptr;
};
