// Where a camera's frame goes: the size of the drawing area, the projection derived from that
// size and the camera's frustum, the clear colour and the scene's ambient colour. Concrete
// targets say how a frame is framed (preDraw/postDraw): the window surface, or a framebuffer.
//
// A target and its camera point at each other without owning each other. The camera sets
// itself here (Camera::setRenderTarget); the target keeps that pointer until another camera
// takes it, also when the camera moves on to another target. A camera destroyed while held is
// taken out (one log line): the target is then one without a camera. Likewise a destroyed
// target leaves the cameras that held it without one.
//
// Without a camera the target only stores its size: the projection needs the camera's
// frustum, and computeProjection, setLive and preDraw log and do nothing.
#pragma once

#include <memory>

#include "bridge/Holders.h"
#include "math/Matrix4x4.h"

class Camera;

class RenderTarget {
public:
    RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Virtual slots, in this order.
    virtual ~RenderTarget();
    virtual void preDraw() = 0;
    virtual void postDraw() = 0;
    // Stores the size (0 becomes 1); with a camera, recomputes the projection and tells it.
    virtual void setSize(int width, int height);
    // Recomputes the projection from the camera's frustum and the size and tells the camera.
    virtual void computeProjection();
    // Recomputes the projection as computeProjection, whatever the flag: all the camera's
    // setLive asks of its target. A target with GL objects of its own (a framebuffer) has a
    // live switch of its own, which the app calls and the camera does not.
    void setLive(bool live);

    matrix4x4 getProjectionMatrix() const { return mProjection; }
    const matrix4x4& projection() const { return mProjection; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }

    void setCamera(Camera* camera);
    Camera* getCamera() const { return mCamera; }

    void setClearColor(float r, float g, float b, float a);
    const float* getClearColor() const { return mClearColor; }
    void setAmbientColor(float r, float g, float b);
    // Three floats, r, g, b; the block lives as long as the target.
    float* getAmbientColor() { return mAmbientColor.get(); }

    // The cameras that frame into this target.
    Holders& holders() { return mHolders; }

protected:
    // For targets that start at another size than 1 x 1; 0 is stored as it is here.
    RenderTarget(int width, int height);

    // The common start of a frame: withdraws the render-state slot of the render manager the
    // camera was made live with, so that the baseline colour mask, culling and depth settings
    // hold for the clear, then clears colour and depth. tag names the caller in the log.
    void withdrawRenderStateAndClear(const char* tag);
    // The common end of a frame with lean drawing on: the arrays lean draws left enabled are
    // disabled and the buffers unbound, as a draw without it leaves them, and GL errors are
    // read once under label. Nothing without lean drawing.
    void leaveLeanFrame(const char* label);

private:
    static bool cameraLost(void* target, Hold& hold);
    bool canProject(const char* operation) const;
    void updateProjection();

    matrix4x4 mProjection;
    Camera* mCamera = nullptr;
    int mWidth = 1;
    int mHeight = 1;
    float mClearColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::unique_ptr<float[]> mAmbientColor;
    Hold mCameraHold{this, &RenderTarget::cameraLost};
    Holders mHolders;
};
