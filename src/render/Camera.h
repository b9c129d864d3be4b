// A node whose world matrix slot holds the view matrix. Its render target owns the projection;
// the camera combines the two into the view-projection the geometry and shaders read while
// drawing, draws side-by-side stereo as two passes with off-axis view-projections, projects
// points to window coordinates, and answers which cell of an N x M pick-region grid a point
// falls into.
//
// The camera owns its pick-region grid, not its render target. The two hold each other through
// Holds: destroying either one leaves the other without it (see RenderTarget.h). Without a
// render target the frame
// operations (setLive, preDraw, postDraw, setActiveCameraPass) log and do nothing, project
// answers false, and the view-projection is not refreshed.
#pragma once

#include <memory>

#include "bridge/Holders.h"
#include "math/Matrix4x4.h"
#include "math/Vector.h"
#include "scene/Node.h"

class FrustumRegionNxM;
class RenderTarget;
class Shape3D;

class Camera : public Node {
public:
    Camera();
    ~Camera() override;

    // view is the view matrix; refreshes everything derived from it after the callback fired.
    void setWorldTransform(const matrix4x4& view) override;
    // Records the render manager and makes the render target recompute its projection; a
    // framebuffer target's GL objects come from its own setLive, which the app calls.
    void setLive(bool live, RenderManager* renderManager) override;

    // Target and frustum.
    void setRenderTarget(RenderTarget* target);
    RenderTarget* getRenderTarget() const { return mRenderTarget; }
    void setFrustum(float zNear, float zFar, float fieldOfView);
    void getFrustum(float* zNear, float* zFar, float* fieldOfView) const;
    // Called by the render target each time it recomputes its projection.
    void notifyProjectionChanged();

    // Matrices. The view-projection is the one of the active pass in stereo mode.
    matrix4x4* getViewMatrix() { return &mWorldMatrix; }
    matrix4x4* getInverseWorldTransform() { return &mInverseViewMatrix; }
    matrix4x4* getViewProjectionMatrix();
    vector3 getWorldPosition() const { return mWorldPosition; }

    // A frame: the target's preDraw/postDraw, plus the scissor test in stereo mode. The shape
    // argument plays no part.
    void preDraw(Shape3D* shape);
    void postDraw(Shape3D* shape);

    // Stereo. The render target's size is one eye's half; pass 1 is drawn to the right of it.
    void setStereoscopicRendering(bool enabled, float separationFactor, float convergenceFactor,
                                  bool defaultStereo);
    bool isStereoscopic() const { return mStereoscopic; }
    void setActiveCameraPass(int pass);
    int getActiveCameraPass() const { return mActivePass; }
    // Writes the stereo view-projection of eye 0 (left) or 1 (right) into out; out is left
    // alone without a render target.
    void setViewProjectionMatrix(int eye, matrix4x4& out) const;

    // Pick regions. A grid of 1 to 32 cells; any other size is refused and leaves none.
    void setPickRegionSize(int rows, int columns);
    FrustumRegionNxM* getPickRegions() const { return mPickRegions.get(); }
    // One-bit value of the cell the camera-space point falls into; -1 without pick regions.
    int getRegionForPoint(float x, float y, float z) const;
    // True the first time a drawing bin is given this camera without pick regions, false ever
    // after: the bins say once per camera that such a frame draws nothing.
    bool firstDrawWithoutPickRegions() {
        if (mPickRegions != nullptr || mDrawnWithoutPickRegions) return false;
        mDrawnWithoutPickRegions = true;
        return true;
    }

    // Window coordinates (origin top left) and depth in 0..1 of p, taken through model first
    // when given. False, out untouched, without a render target or when p projects with w = 0.
    bool project(const vector3& p, vector3& out, const matrix4x4* model) const;
    // The ray from the eye through window point (x, y) of the render target (origin top left,
    // pixel i spanning i to i + 1), in eye space: origin (0, 0, 0, 1) and a unit direction, the
    // inverse of project. The mono projection's ray, in stereo too. False, outputs untouched,
    // without a render target.
    bool rayThroughPixel(float x, float y, vector4& origin, vector3& direction) const;

    // The render targets whose camera this is.
    Holders& holders() { return mHolders; }
    // Made live with a render target, and not made non-live since.
    bool isLive() const { return mLive; }

protected:
    // The parent's world transform composed with the local one (no modifiers), inverted in
    // place: the decomposed world transform holds the view transform afterwards, and the
    // camera's children are computed against it.
    bool updateWorldTransform() override;

private:
    static bool targetLost(void* camera, Hold& hold);
    static bool renderManagerLost(void* camera, Hold& hold);
    void refreshStereoPair();
    void refreshPickRegionInternals();
    void refreshPickRegionView();

    // Derived from the view matrix (the node's world matrix).
    matrix4x4 mInverseViewMatrix;
    matrix4x4 mViewProjectionMatrix;
    vector3 mWorldPosition{0.0f, 0.0f, 0.0f};

    RenderTarget* mRenderTarget = nullptr;  // not owned
    Hold mTargetHold{this, &Camera::targetLost};
    Hold mRenderManagerHold{this, &Camera::renderManagerLost};
    Holders mHolders;
    bool mLive = false;
    // A usable frustum before the first setFrustum, so that an early projection is not
    // degenerate: 45 degrees across the longer side, near 1, far 1000.
    float mFieldOfView = 0.78539816f;
    float mNear = 1.0f;
    float mFar = 1000.0f;

    std::unique_ptr<FrustumRegionNxM> mPickRegions;
    bool mDrawnWithoutPickRegions = false;

    // Stereo.
    int mActivePass = 0;
    bool mStereoscopic = false;
    matrix4x4 mLeftViewProjection;
    matrix4x4 mRightViewProjection;
    float mSeparationFactor = 0.0f;
    float mConvergenceFactor = 0.0f;
    bool mDefaultStereo = true;
};
