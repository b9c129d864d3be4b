// A render target that draws into a framebuffer object: colour into its Es2FboBuffer (not
// owned), depth into a 16-bit renderbuffer of its own. The framebuffer and the depth buffer
// exist while the target is live; the buffer's storage is made live with them.
//
// The target is made live by the managed side (setLiveImpl) alone: its camera's setLive only
// recomputes the projection (RenderTarget::setLive), so a camera made live over a target that
// is not frames nothing and says so. A second setLive(true) finds the names made and builds
// nothing more. Resizing a live target redefines the colour and depth storage at the new size
// straight away, so that the camera's viewport, the storage and every read-back agree. The
// buffer is attached before the target is sized or made live, and cannot be swapped while the
// target is live. A target never sized is 0 x 0, and its framebuffer is incomplete.
//
// A framebuffer GL finds incomplete is logged with its status and left bound, its names made
// and the target live, so that setLive(false) releases them.
//
// Without a buffer, setLive, setSize, preDraw and postDraw log and do nothing; so does preDraw
// without a camera or on a target that is not live (it would otherwise draw into the window).
#pragma once

#include <GLES2/gl2.h>
#include <jni.h>

#include "bridge/Handle.h"
#include "platform/GlContextLink.h"
#include "render/RenderTarget.h"

class Es2FboBuffer;

class Es2FboRenderTarget : public RenderTarget {
public:
    Es2FboRenderTarget() : RenderTarget(0, 0) {}
    // Releases the framebuffer and depth buffer of a live target (queued for the GL thread when
    // destroyed elsewhere).
    ~Es2FboRenderTarget() override;

    void preDraw() override;
    void postDraw() override;
    void setSize(int width, int height) override;
    // Builds or releases the framebuffer, its depth buffer and the buffer's storage. Not the
    // base's switch: the projection is the camera's business.
    void setLive(bool live);

    void setBuffer(Es2FboBuffer* buffer);
    Es2FboBuffer* getBuffer() const { return mBuffer; }

    bool isLive() const { return mLive; }
    GLuint getFramebuffer() const { return mFramebuffer; }
    GLuint getDepthBuffer() const { return mDepthBuffer; }

    // The log name of a glCheckFramebufferStatus result other than complete.
    static const char* statusName(GLenum status);

    // The context is gone: framebuffer and depth buffer dropped without a GL call, not live
    // (the buffer forgets its own storage). Size, colours and buffer stay.
    void forgetContext();

private:
    static bool bufferLost(void* target, Hold& hold);
    void releaseNames();
    void build();
    void defineDepthStorage(const char* bindLabel, const char* storageLabel);
    void attachAndCheck(const char* attachLabel);

    GLuint mDepthBuffer = 0;
    Es2FboBuffer* mBuffer = nullptr;  // not owned
    GLuint mFramebuffer = 0;
    bool mLive = false;
    // A frame framed while not live is logged once until the target is live again.
    bool mNotLiveLogged = false;
    GlContextLink::Of<Es2FboRenderTarget> mContextLink{this};
    Hold mBufferHold{this, &Es2FboRenderTarget::bufferLost};
};

// Target handles hold the RenderTarget base address (as every target's initNative returns it),
// so that the Es2RenderTarget natives and the camera read them; this is the way back.
inline Es2FboRenderTarget* fboTargetFromHandle(jlong handle) {
    return static_cast<Es2FboRenderTarget*>(fromHandle<RenderTarget>(handle));
}
