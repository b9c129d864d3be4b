#include "render/Camera.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "bridge/Log.h"
#include "geometry/spatial/FrustumRegionNxM.h"
#include "math/Matrix3x3.h"
#include "render/RenderManager.h"
#include "render/RenderTarget.h"

namespace {

// How the camera describes itself to its pick regions, in camera space: the eye, a point it
// looks at down -z, and the up direction (w = 0: a direction, not carried by the translation).
constexpr vector4 kEye{0.0f, 0.0f, 0.0f, 1.0f};
constexpr vector4 kLookAt{0.0f, 0.0f, -10.0f, 1.0f};
constexpr vector4 kUp{0.0f, 1.0f, 0.0f, 0.0f};

// m * v for a column vector, first three components. vector4::operator* is the transposed
// product and would leave a translated camera's eye at the origin.
vector3 transformed(const matrix4x4& matrix, const vector4& v) {
    const float* m = matrix.m;
    return vector3{m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                   m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                   m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w};
}

// The camera's placement turned into the view transform. The translation is divided by the
// scale as well as turned back, so that a camera under a uniformly scaled parent still gets
// the exact inverse of where it stands (a non-uniform scale has no exact inverse in this form).
void invertInPlace(Transform3D& t) {
    inverseM3(t.rotation, t.rotation);
    float turnedBack[3];
    multM3V3(turnedBack, t.rotation, t.translation);
    for (int i = 0; i < 3; ++i) {
        t.scale[i] = 1.0f / t.scale[i];
        t.translation[i] = -turnedBack[i] * t.scale[i];
    }
}

void logWithoutTarget(const char* operation) {
    loge_impl("Camera", "%s without a render target: ignored", operation);
}

}  // namespace

Camera::Camera()
    : mInverseViewMatrix(matrix4x4::Identity()),
      mViewProjectionMatrix(matrix4x4::Identity()),
      mLeftViewProjection(matrix4x4::Identity()),
      mRightViewProjection(matrix4x4::Identity()) {}

Camera::~Camera() {
    if (const int targets = mHolders.dropAll()) {
        logw_impl("RenderTarget",
                  "live camera destroyed while %d render target(s) held it; they are not sized, "
                  "made live or drawn until a camera takes them",
                  targets);
    }
}

bool Camera::renderManagerLost(void* owner, Hold&) {
    // Node's record only: a frame then says the camera is not live, and a new setLive records
    // the next render manager.
    static_cast<Camera*>(owner)->Node::setLive(false, nullptr);
    return false;
}

bool Camera::targetLost(void* owner, Hold&) {
    Camera* camera = static_cast<Camera*>(owner);
    camera->mRenderTarget = nullptr;
    return camera->mLive;
}

bool Camera::updateWorldTransform() {
    if (mParent != nullptr) {
        mParent->getWorldTF3D()->multiply(mLocalTransform, mWorldTransform);
    } else {
        mWorldTransform = mLocalTransform;
    }
    invertInPlace(mWorldTransform);
    setWorldTransform(mWorldTransform.toMatrix4x4());
    return false;
}

void Camera::setWorldTransform(const matrix4x4& view) {
    Node::setWorldTransform(view);
    mWorldPosition = vector3{view.m[12], view.m[13], view.m[14]};
    mInverseViewMatrix = view.inverse();
    if (mRenderTarget != nullptr) {
        mViewProjectionMatrix = mRenderTarget->projection() * view;
        if (mStereoscopic) refreshStereoPair();
    }
    refreshPickRegionView();
}

void Camera::setLive(bool live, RenderManager* renderManager) {
    if (mRenderTarget == nullptr) {
        logWithoutTarget("setLive");
        return;
    }
    if (renderManager != nullptr) renderManager->enterGlThreadCall("Camera");
    Node::setLive(live, renderManager);
    RenderManager::recordIn(mRenderManagerHold, renderManager);
    mLive = live;
    mRenderTarget->setLive(live);
}

void Camera::setRenderTarget(RenderTarget* target) {
    mRenderTarget = target;
    mTargetHold.attach(target != nullptr ? &target->holders() : nullptr);
    if (target != nullptr) target->setCamera(this);
}

void Camera::setFrustum(float zNear, float zFar, float fieldOfView) {
    mNear = zNear;
    mFar = zFar;
    mFieldOfView = fieldOfView;
    if (mRenderTarget != nullptr) mRenderTarget->computeProjection();
}

void Camera::getFrustum(float* zNear, float* zFar, float* fieldOfView) const {
    *zNear = mNear;
    *zFar = mFar;
    *fieldOfView = mFieldOfView;
}

void Camera::notifyProjectionChanged() {
    // A target this camera has left still reports to it; it is this camera's own target that
    // it draws with.
    if (mRenderTarget == nullptr) return;
    mViewProjectionMatrix = mRenderTarget->projection() * mWorldMatrix;
    refreshPickRegionInternals();
    // The grid derives its planes from the internals only when it is placed: without placing
    // it again here, a resize of a camera that does not move would keep the old planes.
    refreshPickRegionView();
    if (mStereoscopic) refreshStereoPair();
}

matrix4x4* Camera::getViewProjectionMatrix() {
    if (!mStereoscopic) return &mViewProjectionMatrix;
    return mActivePass == 0 ? &mLeftViewProjection : &mRightViewProjection;
}

void Camera::preDraw(Shape3D*) {
    if (mRenderTarget == nullptr) {
        logWithoutTarget("preDraw");
        return;
    }
    mRenderTarget->preDraw();
    if (mStereoscopic) glEnable(GL_SCISSOR_TEST);
}

void Camera::postDraw(Shape3D*) {
    if (mRenderTarget == nullptr) {
        logWithoutTarget("postDraw");
        return;
    }
    mRenderTarget->postDraw();
    if (mStereoscopic) glDisable(GL_SCISSOR_TEST);
}

void Camera::setStereoscopicRendering(bool enabled, float separationFactor, float convergenceFactor,
                                      bool defaultStereo) {
    mStereoscopic = enabled;
    mSeparationFactor = separationFactor;
    mConvergenceFactor = convergenceFactor;
    mDefaultStereo = defaultStereo;
    // Waiting for the next view or projection change would leave a camera that does not move
    // drawing both eyes with a pair that was never computed.
    if (mStereoscopic && mRenderTarget != nullptr) refreshStereoPair();
}

void Camera::setActiveCameraPass(int pass) {
    if (mRenderTarget == nullptr) {
        logWithoutTarget("setActiveCameraPass");
        return;
    }
    mActivePass = pass;
    const int w = mRenderTarget->getWidth();
    const int h = mRenderTarget->getHeight();
    if (!mStereoscopic) {
        glViewport(0, 0, w, h);
    } else if (pass == 0) {
        glViewport(0, 0, w, h);
        glScissor(0, 0, w, h);
    } else {
        glViewport(w, 0, w, h);
        glScissor(w, 0, w, h);
    }
}

void Camera::setViewProjectionMatrix(int eye, matrix4x4& out) const {
    if (mRenderTarget == nullptr) return;
    const int w = mRenderTarget->getWidth();
    const int h = mRenderTarget->getHeight();
    const float t = tanf(0.5f * mFieldOfView);
    float nearWidth, screenDistance;
    if (w > h) {
        nearWidth = 2.0f * t * mNear;
        screenDistance = (static_cast<float>(w) * 0.5f) / t;
    } else {
        nearWidth = (static_cast<float>(w) / static_cast<float>(h)) * 2.0f * t * mNear;
        screenDistance = (static_cast<float>(h) * 0.5f) / t;
    }
    float separation = static_cast<float>(screenDistance / 20.0);
    float convergence = screenDistance;
    if (!mDefaultStereo) {
        separation += mSeparationFactor * separation;
        convergence = mConvergenceFactor * screenDistance + screenDistance;
    }
    const float shift = 0.5f * separation * mNear / convergence;
    // The left eye sits to the left, so the world moves right in its view, and its frustum
    // leans the other way; the right eye mirrors both.
    const float side = eye == 0 ? 1.0f : -1.0f;
    matrix4x4 projection = mRenderTarget->projection();
    projection.m[8] = side * 2.0f * shift / nearWidth;
    matrix4x4 eyeOffset;
    MatrixTranslationF(eyeOffset, side * separation / 2.0f, 0.0f, 0.0f);
    out = projection * eyeOffset * mWorldMatrix;
}

void Camera::setPickRegionSize(int rows, int columns) {
    mPickRegions.reset();
    if (rows < 1 || columns < 1 || !FrustumRegionNxM::fitsRegionMask(rows, columns)) {
        // Every cell needs its own bit of the answer, and an empty grid would answer none.
        loge_impl("Camera", "Pick-region grid %d x %d refused: it must have 1 to %d regions", rows,
                  columns, FrustumRegionNxM::kMaxRegions);
        return;
    }
    mPickRegions.reset(new FrustumRegionNxM(rows, columns));
    // Placed at once, so that a camera that neither moves nor changes its projection has a
    // working grid; later changes keep it current.
    if (mRenderTarget != nullptr) {
        refreshPickRegionInternals();
        refreshPickRegionView();
    }
}

int Camera::getRegionForPoint(float x, float y, float z) const {
    if (mPickRegions == nullptr) return -1;
    int region = -1;
    mPickRegions->pointInFrustum(transformed(mInverseViewMatrix, vector4{x, y, z, 1.0f}), region);
    return region;
}

bool Camera::project(const vector3& p, vector3& out, const matrix4x4* model) const {
    if (mRenderTarget == nullptr) return false;
    const matrix4x4 combined =
        model != nullptr ? mViewProjectionMatrix * *model : mViewProjectionMatrix;
    const float* m = combined.m;
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (w == 0.0f) return false;
    const float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
    const float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
    const float z = (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) / w;
    const double width = mRenderTarget->getWidth();
    const double height = mRenderTarget->getHeight();
    out.x = static_cast<float>(width * (x + 1.0) * 0.5);
    out.y = static_cast<float>(height * (1.0 - y) * 0.5);
    out.z = (z + 1.0f) * 0.5f;
    return true;
}

// The target's projection is always a perspective one (clip w = -z), so the eye-space point on
// the plane z = -1 that lands on (x, y) is read off its diagonal and centre-shift terms; no
// general inverse is needed.
bool Camera::rayThroughPixel(float x, float y, vector4& origin, vector3& direction) const {
    if (mRenderTarget == nullptr) return false;
    const float* p = mRenderTarget->projection().m;
    const double ndcX = 2.0 * x / mRenderTarget->getWidth() - 1.0;
    const double ndcY = 1.0 - 2.0 * y / mRenderTarget->getHeight();
    const double dx = (ndcX + p[8]) / p[0];
    const double dy = (ndcY + p[9]) / p[5];
    const double length = std::sqrt(dx * dx + dy * dy + 1.0);
    origin = vector4{0.0f, 0.0f, 0.0f, 1.0f};
    direction = vector3{static_cast<float>(dx / length), static_cast<float>(dy / length),
                        static_cast<float>(-1.0 / length)};
    return true;
}

void Camera::refreshStereoPair() {
    setViewProjectionMatrix(0, mLeftViewProjection);
    setViewProjectionMatrix(1, mRightViewProjection);
}

void Camera::refreshPickRegionInternals() {
    if (mPickRegions == nullptr || mRenderTarget == nullptr) return;
    const int w = mRenderTarget->getWidth();
    const int h = mRenderTarget->getHeight();
    const float ratio = static_cast<float>(w) / static_cast<float>(h);
    // The grid takes a vertical angle. A landscape projection spends the field of view on the
    // width, so the vertical angle it really has is the smaller one; handing the grid the
    // field of view itself would make it taller than what is drawn.
    float verticalAngle = mFieldOfView;
    if (w > h) verticalAngle = 2.0f * atanf(tanf(0.5f * mFieldOfView) / ratio);
    mPickRegions->setCamInternals(verticalAngle, ratio, mNear, mFar);
}

void Camera::refreshPickRegionView() {
    if (mPickRegions == nullptr) return;
    mPickRegions->setCamDef(transformed(mInverseViewMatrix, kEye),
                            transformed(mInverseViewMatrix, kLookAt),
                            transformed(mInverseViewMatrix, kUp));
}
