#include "render/RenderTarget.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "render/Camera.h"
#include "render/RenderManager.h"

RenderTarget::RenderTarget() : RenderTarget(1, 1) {}

RenderTarget::RenderTarget(int width, int height)
    : mProjection(matrix4x4::Identity()),
      mWidth(width),
      mHeight(height),
      mAmbientColor(new float[3]{0.0f, 0.0f, 0.0f}) {}

RenderTarget::~RenderTarget() {
    if (const int cameras = mHolders.dropAll()) {
        logw_impl(
            "Camera",
            "render target destroyed while %d live camera(s) held it; they frame nothing until "
            "they get another",
            cameras);
    }
}

void RenderTarget::setCamera(Camera* camera) {
    mCamera = camera;
    mCameraHold.attach(camera != nullptr ? &camera->holders() : nullptr);
}

// Called from the camera's destructor body, where its own fields are still intact: a target
// is in use while its camera is live.
bool RenderTarget::cameraLost(void* owner, Hold&) {
    RenderTarget* target = static_cast<RenderTarget*>(owner);
    const bool inUse = target->mCamera != nullptr && target->mCamera->isLive();
    target->mCamera = nullptr;
    return inUse;
}

void RenderTarget::setSize(int width, int height) {
    mWidth = width == 0 ? 1 : width;
    mHeight = height == 0 ? 1 : height;
    // Without a camera there is no frustum yet; the projection catches up at the camera's
    // setFrustum or setLive.
    if (mCamera != nullptr) updateProjection();
}

void RenderTarget::computeProjection() {
    if (canProject("computeProjection")) updateProjection();
}

void RenderTarget::setLive(bool) {
    if (canProject("setLive")) updateProjection();
}

bool RenderTarget::canProject(const char* operation) const {
    if (mCamera != nullptr) return true;
    loge_impl("RenderTarget", "%s without a camera: no frustum to project with", operation);
    return false;
}

void RenderTarget::updateProjection() {
    float zNear = 0.0f, zFar = 0.0f, fieldOfView = 0.0f;
    mCamera->getFrustum(&zNear, &zFar, &fieldOfView);
    const float t = tanf(0.5f * fieldOfView);
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    // The field of view spans the longer side; the shorter one gets the smaller angle.
    float windowWidth, windowHeight;
    if (mWidth <= mHeight) {
        windowHeight = 2.0f * zNear * t;
        windowWidth = (w / h) * windowHeight;
    } else {
        windowWidth = 2.0f * zNear * t;
        windowHeight = (h / w) * windowWidth;
    }
    mProjection = Perspective(windowWidth, windowHeight, zNear, zFar, true, false);
    mCamera->notifyProjectionChanged();
}

void RenderTarget::setClearColor(float r, float g, float b, float a) {
    mClearColor[0] = r;
    mClearColor[1] = g;
    mClearColor[2] = b;
    mClearColor[3] = a;
}

void RenderTarget::setAmbientColor(float r, float g, float b) {
    mAmbientColor[0] = r;
    mAmbientColor[1] = g;
    mAmbientColor[2] = b;
}

void RenderTarget::withdrawRenderStateAndClear(const char* tag) {
    if (mCamera == nullptr) {
        loge_impl(tag, "preDraw without a camera: frame not started");
        return;
    }
    RenderManager* renderManager = mCamera->getRenderManager();
    if (renderManager != nullptr) {
        renderManager->enterGlThreadCall(tag);
        // The check below is the span's one check.
        LeanSpan lean(renderManager, nullptr);
        renderManager->clearRenderState();
    } else {
        // Clear all the same: a frame is drawn either way, and it had better start from the
        // background than from the last one.
        loge_impl(tag, "preDraw with a camera that is not live: render state not withdrawn");
    }
    glClearColor(mClearColor[0], mClearColor[1], mClearColor[2], mClearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The label is the one the managed side has always seen, spelling included.
    glErrorCheck("Es2ActivityNativeREnderTarget.preDraw()");
}

void RenderTarget::leaveLeanFrame(const char* label) {
    RenderManager* renderManager = mCamera != nullptr ? mCamera->getRenderManager() : nullptr;
    if (renderManager == nullptr || !renderManager->leanDrawing()) return;
    renderManager->glStateShadow().leaveClean();
    glErrorCheck(label);
}
