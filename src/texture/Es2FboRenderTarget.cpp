#include "texture/Es2FboRenderTarget.h"

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "render/RenderManager.h"
#include "texture/Es2FboBuffer.h"

namespace {

constexpr const char* kTag = "Es2FboRenderTarget";

}  // namespace

const char* Es2FboRenderTarget::statusName(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
        case GL_FRAMEBUFFER_UNSUPPORTED: return "GL_FRAMEBUFFER_UNSUPPORTED";
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
        default: return "Unknown Error";
    }
}

Es2FboRenderTarget::~Es2FboRenderTarget() {
    releaseNames();
    mContextLink.leave();
    if (mBuffer != nullptr && mBuffer->getTarget() == this) mBuffer->setTarget(nullptr);
}

bool Es2FboRenderTarget::bufferLost(void* owner, Hold&) {
    Es2FboRenderTarget* target = static_cast<Es2FboRenderTarget*>(owner);
    target->mBuffer = nullptr;
    return target->mLive;
}

void Es2FboRenderTarget::setBuffer(Es2FboBuffer* buffer) {
    if (mLive) {
        // The framebuffer holds the old buffer's storage, which nobody would release.
        loge_impl(kTag, "setBuffer on a live target refused: make it not live first");
        return;
    }
    mBuffer = buffer;
    mBufferHold.attach(buffer != nullptr ? &buffer->holders() : nullptr);
    if (buffer == nullptr) return;
    buffer->setTarget(this);
    // The two sizes are one from here on, so the colour and depth storage always match.
    buffer->setSize(getWidth(), getHeight());
}

void Es2FboRenderTarget::setSize(int width, int height) {
    if (mBuffer == nullptr) {
        loge_impl(kTag, "setSize without a buffer: size not stored");
        return;
    }
    if (width < 0 || height < 0) {
        loge_impl(kTag, "setSize %dx%d refused: the size stays %dx%d", width, height, getWidth(),
                  getHeight());
        return;
    }
    const int oldWidth = getWidth();
    const int oldHeight = getHeight();
    RenderTarget::setSize(width, height);
    // The stored size, a 0 already turned into 1: the buffer's storage must be the depth
    // buffer's size or the framebuffer is incomplete.
    mBuffer->setSize(getWidth(), getHeight());
    if (!mLive || (getWidth() == oldWidth && getHeight() == oldHeight)) return;
    // Storage of the old size under a camera viewport of the new one would crop the frame, and
    // read-backs of the new size would read past the old image.
    mBuffer->bindTexture();
    defineDepthStorage("Es2FboRenderTarget::setSize glBindRenderbuffer",
                       "Es2FboRenderTarget::setSize glRenderbufferStorage");
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glErrorCheck("Es2FboRenderTarget::setSize glBindFramebuffer");
    mBuffer->bindFramebuffer();
    attachAndCheck("Es2FboRenderTarget::setSize glFramebufferRenderbuffer");
}

void Es2FboRenderTarget::setLive(bool live) {
    if (live && !mLive && RenderManager::refusedWithoutContext(kTag, "not made live")) return;
    if (mBuffer == nullptr) {
        loge_impl(kTag, "FboRenderTarget has no buffer, aborting !");
        // A buffer destroyed while the target was live leaves the target's own names.
        if (!live && mLive) {
            releaseNames();
            mContextLink.leave();
        }
        return;
    }
    // A second set of names would leak the first.
    if (live == mLive) return;
    mBuffer->setLive(live);
    mLive = live;
    if (live) {
        mNotLiveLogged = false;
        mContextLink.join();
        build();
        return;
    }
    releaseNames();
    mContextLink.leave();
}

// Through the link: from a thread without the names' context the deletes wait for it.
void Es2FboRenderTarget::releaseNames() {
    mContextLink.deleteNames(GlNameKind::Renderbuffer, &mDepthBuffer, 1);
    mContextLink.deleteNames(GlNameKind::Framebuffer, &mFramebuffer, 1);
    mDepthBuffer = 0;
    mFramebuffer = 0;
    mLive = false;
}

void Es2FboRenderTarget::forgetContext() {
    mLive = false;
    mFramebuffer = 0;
    mDepthBuffer = 0;
}

void Es2FboRenderTarget::build() {
    mBuffer->bindTexture();
    glGenRenderbuffers(1, &mDepthBuffer);
    glErrorCheck("Es2FboRenderTarget::setLive glGenRenderbuffers");
    defineDepthStorage("Es2FboRenderTarget::setLive glBindRenderbuffer",
                       "Es2FboRenderTarget::setLive glRenderbufferStorage");
    glGenFramebuffers(1, &mFramebuffer);
    glErrorCheck("Es2FboRenderTarget::setLive glGenFramebuffers");
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glErrorCheck("Es2FboRenderTarget::setLive glBindFramebuffer");
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glErrorCheck("Es2FboRenderTarget::setLive glCullFace");
    mBuffer->bindFramebuffer();
    attachAndCheck("Es2FboRenderTarget::setLive glFramebufferRenderbuffer");
}

void Es2FboRenderTarget::defineDepthStorage(const char* bindLabel, const char* storageLabel) {
    glBindRenderbuffer(GL_RENDERBUFFER, mDepthBuffer);
    glErrorCheck(bindLabel);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, getWidth(), getHeight());
    glErrorCheck(storageLabel);
}

void Es2FboRenderTarget::attachAndCheck(const char* attachLabel) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthBuffer);
    glErrorCheck(attachLabel);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Left bound, for the managed side to inspect: drawing meant for the window then fails
        // with GL_INVALID_FRAMEBUFFER_OPERATION, which the next error check raises.
        loge_impl(kTag, "ERROR: Frame buffer not set up correctly %s\n", statusName(status));
        return;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, mDepthBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Es2FboRenderTarget::preDraw() {
    if (RenderManager::refusedWithoutContext(kTag, "frame not started")) return;
    if (mBuffer == nullptr) {
        loge_impl(kTag, "preDraw without a buffer: frame not started");
        return;
    }
    if (getCamera() == nullptr) {
        loge_impl(kTag, "preDraw without a camera: frame not started");
        return;
    }
    if (!mLive) {
        // Once, not every frame: after a context loss frames may come before the target is
        // live again.
        if (!mNotLiveLogged) loge_impl(kTag, "preDraw called when not live!");
        mNotLiveLogged = true;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    withdrawRenderStateAndClear(kTag);
}

void Es2FboRenderTarget::postDraw() {
    if (mBuffer == nullptr) {
        loge_impl(kTag, "postDraw without a buffer: nothing to finish");
        return;
    }
    if (!mLive) {
        if (!mNotLiveLogged) loge_impl(kTag, "postDraw called when not live!");
        mNotLiveLogged = true;
        return;
    }
    leaveLeanFrame("Es2FboRenderTarget::postDraw()");
    mBuffer->postDraw();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
