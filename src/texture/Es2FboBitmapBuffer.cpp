#include "texture/Es2FboBitmapBuffer.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "platform/AndroidBitmap.h"
#include "render/RenderManager.h"
#include "texture/Es2FboRenderTarget.h"

namespace {

constexpr const char* kTag = "Es2FboBitmapBuffer";

// Mesa's libGLESv2 does not export the extension's entry point: it is resolved once, when the
// first shared memory is made.
PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC renderbufferStorageFromImage() {
    static const auto sEntry = reinterpret_cast<PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC>(
        eglGetProcAddress("glEGLImageTargetRenderbufferStorageOES"));
    return sEntry;
}

void logNotLive(const char* operation) {
    loge_impl(kTag, "%s called when not live!", operation);
}

}  // namespace

Es2FboBitmapBuffer::~Es2FboBitmapBuffer() {
    mContextLink.deleteNames(GlNameKind::Renderbuffer, &mRenderbuffer, 1);
    mContextLink.leave();
}

void Es2FboBitmapBuffer::setLive(bool live) {
    if (live == mLive) return;
    if (live && RenderManager::refusedWithoutContext(kTag, "not made live")) return;
    mLive = live;
    mZeroCopy = RenderManager::getVendorType() == RenderManager::NVIDIA;
    if (live) {
        mContextLink.join();
        if (mZeroCopy) mZeroCopy = makeSharedMemory();
        glGenRenderbuffers(1, &mRenderbuffer);
        glErrorCheck("Es2FboBitmapBuffer.setLive() glGenRenderbuffers");
        glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffer);
        glErrorCheck("Es2FboBitmapBuffer.setLive() glBindRenderbuffer");
        return;
    }
    mContextLink.deleteNames(GlNameKind::Renderbuffer, &mRenderbuffer, 1);
    mContextLink.leave();
    mRenderbuffer = 0;
    mTextureMem.reset();
}

void Es2FboBitmapBuffer::forgetContext() {
    mLive = false;
    mRenderbuffer = 0;
    // The memory is not deleted here: a loss reaches it through its own list.
    mZeroCopy = false;
}

bool Es2FboBitmapBuffer::makeSharedMemory() {
    mTextureMem.reset(new TextureMem(mWidth, mHeight, TextureMem::FORMAT_RGBA_8888));
    if (mTextureMem->isValid() && renderbufferStorageFromImage() != nullptr) return true;
    loge_impl(kTag, "no shared image memory for %dx%d: the frame is read back with glReadPixels",
              mWidth, mHeight);
    mTextureMem.reset();
    return false;
}

void Es2FboBitmapBuffer::bindTexture() {
    if (!mLive) {
        logNotLive("bindTexture");
        return;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffer);
    glErrorCheck("Es2FboBitmapBuffer.bindTexture() glBindRenderbuffer");
    // The memory is made at the size of the live switch; a resize since needs memory of the new
    // size, or the frame and its read-back would disagree about it.
    if (mZeroCopy && (mTextureMem->getWidth() != mWidth || mTextureMem->getHeight() != mHeight)) {
        mZeroCopy = makeSharedMemory();
    }
    if (mZeroCopy) {
        renderbufferStorageFromImage()(GL_RENDERBUFFER,
                                       static_cast<GLeglImageOES>(mTextureMem->getNativeBuffer()));
        glErrorCheck("Es2FboBitmapBuffer.bindTexture() glEGLImageTargetRenderbufferStorageOES");
        return;
    }
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, mWidth, mHeight);
    glErrorCheck("Es2FboBitmapBuffer.bindTexture() glRenderbufferStorage");
}

void Es2FboBitmapBuffer::bindFramebuffer() {
    if (!mLive) {
        logNotLive("bindFramebuffer");
        return;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mRenderbuffer);
    glErrorCheck("Es2FboBitmapBuffer.bindFramebuffer() glFramebufferRenderbuffer");
}

void Es2FboBitmapBuffer::postDraw() {
    if (mZeroCopy && mTextureMem != nullptr) mTextureMem->addFence();
}

jobject Es2FboBitmapBuffer::lockBitmap(JNIEnv* env) {
    if (!mLive) {
        logNotLive("lockBitmap");
        return nullptr;
    }
    if (!mZeroCopy) return nullptr;
    mTextureMem->waitForFence();
    return mTextureMem->lockBitmap(env, 0, 0, mWidth, mHeight);
}

void Es2FboBitmapBuffer::unlockBitmap() {
    if (mZeroCopy && mTextureMem != nullptr) mTextureMem->unlockBitmap(nullptr, nullptr);
}

void Es2FboBitmapBuffer::readPixels(void* pixels) {
    if (!mLive) {
        logNotLive("readPixels");
        return;
    }
    if (mZeroCopy) {
        mTextureMem->waitForFence();
        mTextureMem->readPixels(pixels);
        return;
    }
    if (mTarget == nullptr) {
        loge_impl(kTag, "readPixels without a target: nothing read");
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mTarget->getFramebuffer());
    // Rows of 4-byte pixels need no padding at alignment 4; at 8 GL would pad odd widths and
    // write past the frame's width * height * 4 bytes.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glErrorCheck("Es2FboBitmapBuffer.readBitmap() glReadPixels");
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Es2FboBitmapBuffer::readIntoBitmap(JNIEnv* env, jobject bitmap) {
    // First, so that a buffer not yet live says so whatever the bitmap.
    if (!mLive) {
        logNotLive("readPixels");
        return false;
    }
    platform::AndroidBitmapInfo info{};
    const int infoResult = platform::AndroidBitmap_getInfo(env, bitmap, &info);
    if (infoResult < 0) {
        loge_impl(kTag, "readIntoBitmap: not a bitmap (error %d), nothing read", infoResult);
        return false;
    }
    // glReadPixels writes width * height tightly packed pixels: anything smaller is overrun,
    // anything else gets the frame in the wrong places.
    const uint32_t rowBytes = static_cast<uint32_t>(mWidth) * 4;
    if (info.format != platform::ANDROID_BITMAP_FORMAT_RGBA_8888 ||
        info.width != static_cast<uint32_t>(mWidth) ||
        info.height != static_cast<uint32_t>(mHeight) || info.stride != rowBytes) {
        loge_impl(kTag,
                  "readIntoBitmap: bitmap %ux%u format %d with rows of %u bytes, frame %dx%d "
                  "RGBA_8888 with rows of %u: nothing read",
                  info.width, info.height, info.format, info.stride, mWidth, mHeight, rowBytes);
        return false;
    }
    void* pixels = nullptr;
    if (platform::AndroidBitmap_lockPixels(env, bitmap, &pixels) < 0) {
        loge_impl(kTag, "readIntoBitmap: the bitmap's pixels cannot be locked, nothing read");
        return false;
    }
    readPixels(pixels);
    platform::AndroidBitmap_unlockPixels(env, bitmap);
    return true;
}
