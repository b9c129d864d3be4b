#include "platform/TextureMem.h"

// On a device the companion library libtexture_mem provides the class.
#ifndef __ANDROID__

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

#include "platform/AndroidBitmap.h"
#include "platform/AndroidLog.h"
#include "platform/GlContextLink.h"

namespace {

void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::logFormatted(platform::LogPriority::Error, "TextureMem", format, args);
    va_end(args);
}

// The KHR entry points are extensions: Mesa's libEGL hands them out only through
// eglGetProcAddress. Resolved once, on the first memory made.
struct EglEntries {
    PFNEGLCREATEIMAGEKHRPROC createImage;
    PFNEGLDESTROYIMAGEKHRPROC destroyImage;
    PFNEGLCREATESYNCKHRPROC createSync;
    PFNEGLDESTROYSYNCKHRPROC destroySync;
    PFNEGLCLIENTWAITSYNCKHRPROC clientWaitSync;

    bool complete() const {
        return createImage != nullptr && destroyImage != nullptr && createSync != nullptr &&
               destroySync != nullptr && clientWaitSync != nullptr;
    }
};

const EglEntries& egl() {
    static const EglEntries sEntries = {
        reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR")),
        reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR")),
        reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR")),
        reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR")),
        reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR")),
    };
    return sEntries;
}

// The memory's own GL work runs in the middle of the caller's frame: whatever it binds or
// changes is put back, so the caller's framebuffer, texture unit and pixel-store settings hold.
class SavedBindings {
public:
    SavedBindings() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &mFramebuffer);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &mTexture);
        glGetIntegerv(GL_PACK_ALIGNMENT, &mPackAlignment);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &mUnpackAlignment);
        // Rows of 4-byte pixels are whole multiples of 4: with this alignment GL neither pads
        // nor skips, so the block's rows are exactly width * 4 bytes apart.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    ~SavedBindings() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(mFramebuffer));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mTexture));
        glPixelStorei(GL_PACK_ALIGNMENT, mPackAlignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, mUnpackAlignment);
    }
    SavedBindings(const SavedBindings&) = delete;
    SavedBindings& operator=(const SavedBindings&) = delete;

private:
    GLint mFramebuffer = 0;
    GLint mTexture = 0;
    GLint mPackAlignment = 4;
    GLint mUnpackAlignment = 4;
};

GLint maxImageSize() {
    GLint texture = 0, renderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    return texture < renderbuffer ? texture : renderbuffer;
}

}  // namespace

// Every memory alive, reached by one link when the context is lost. The list sits here, not in
// the object, so that the class keeps the companion library's layout on a device.
struct TextureMemContextLoss {
    static std::vector<TextureMem*>& live() {
        static std::vector<TextureMem*> sLive;
        return sLive;
    }

    // The image's source texture died with the context, and a new context may hand the same
    // EGLContext value out again, so the destructor must not take the names for its own. The
    // image and the fence are EGL's, on the display, which outlives the context.
    static void forget(void*) {
        for (TextureMem* m : live()) {
            if (m->mFence != EGL_NO_SYNC_KHR) egl().destroySync(m->mDisplay, m->mFence);
            if (m->mImage != nullptr) egl().destroyImage(m->mDisplay, m->mImage);
            m->mFence = EGL_NO_SYNC_KHR;
            m->mImage = nullptr;
            m->mContext = EGL_NO_CONTEXT;
            m->mTexture = 0;
            m->mReadFramebuffer = 0;
        }
    }
};

namespace {
GlContextLink sTextureMemLink(nullptr, TextureMemContextLoss::forget);
}  // namespace

TextureMem::TextureMem(int width, int height, int format)
    : mWidth(width), mHeight(height), mFormat(format) {
    TextureMemContextLoss::live().push_back(this);
    if (create()) return;
    // Whatever was made before the failure goes; the object stays, unusable.
    if (mImage != nullptr) egl().destroyImage(mDisplay, mImage);
    mImage = nullptr;
    glDeleteFramebuffers(1, &mReadFramebuffer);
    glDeleteTextures(1, &mTexture);
    mReadFramebuffer = 0;
    mTexture = 0;
    mPixels.reset();
}

bool TextureMem::create() {
    if (mFormat != FORMAT_RGBA_8888 && mFormat != FORMAT_RGBX_8888) {
        logError("unknown format %d, no memory made", mFormat);
        return false;
    }
    mDisplay = eglGetCurrentDisplay();
    mContext = eglGetCurrentContext();
    if (mDisplay == EGL_NO_DISPLAY || mContext == EGL_NO_CONTEXT) {
        logError("no current EGL context, no memory made");
        return false;
    }
    const GLint maxSize = maxImageSize();
    if (mWidth <= 0 || mHeight <= 0 || mWidth > maxSize || mHeight > maxSize) {
        logError("%dx%d is not a size the driver takes (1 to %d), no memory made", mWidth, mHeight,
                 maxSize);
        return false;
    }
    if (!egl().complete()) {
        logError("EGL images or fences are not available, no memory made");
        return false;
    }
    // One spare row: a bitmap over a rectangle spans height rows of the full stride from its
    // first pixel, which for a rectangle off the left edge ends past the last row.
    const size_t bytes = static_cast<size_t>(mWidth) * (static_cast<size_t>(mHeight) + 1) * 4;
    mPixels.reset(new (std::nothrow) uint8_t[bytes]);
    if (mPixels == nullptr) {
        logError("%dx%d: out of memory", mWidth, mHeight);
        return false;
    }
    memset(mPixels.get(), 0, bytes);
    if (mFormat == FORMAT_RGBX_8888) {
        for (size_t i = 3; i < bytes; i += 4) mPixels[i] = 0xFF;
    }

    {
        SavedBindings saved;
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        // No mipmaps: an EGL image of level 0 needs a texture without other levels, and the
        // filters must not ask for them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mWidth, mHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     mPixels.get());
    }
    const EGLint attributes[] = {EGL_GL_TEXTURE_LEVEL_KHR, 0, EGL_IMAGE_PRESERVED_KHR, EGL_TRUE,
                                 EGL_NONE};
    EGLImageKHR image = egl().createImage(
        mDisplay, mContext, EGL_GL_TEXTURE_2D_KHR,
        reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(mTexture)), attributes);
    if (image == EGL_NO_IMAGE_KHR) {
        logError("eglCreateImageKHR failed with EGL error 0x%X, no memory made", eglGetError());
        return false;
    }
    mImage = image;

    SavedBindings saved;
    glGenFramebuffers(1, &mReadFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mReadFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logError("the image cannot be read back (framebuffer status 0x%X), no memory made", status);
        return false;
    }
    return true;
}

TextureMem::~TextureMem() {
    std::vector<TextureMem*>& live = TextureMemContextLoss::live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (mLockedBitmap != nullptr) {
        JNIEnv* env = nullptr;
        if (mVm != nullptr) mVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        releaseLockedBitmap(env);
    }
    if (mFence != EGL_NO_SYNC_KHR) egl().destroySync(mDisplay, mFence);
    if (mImage != nullptr) egl().destroyImage(mDisplay, mImage);
    // The names belong to the context the memory was made in; in any other they would name
    // someone else's objects. Without it they go with the context.
    if (mContext != EGL_NO_CONTEXT && eglGetCurrentContext() == mContext) {
        glDeleteFramebuffers(1, &mReadFramebuffer);
        glDeleteTextures(1, &mTexture);
    }
}

bool TextureMem::refuseWhenInvalid(const char* operation) const {
    if (mImage != nullptr) return false;
    logError("%s on memory that could not be made", operation);
    return true;
}

void TextureMem::addFence() {
    if (refuseWhenInvalid("addFence")) return;
    if (mFence != EGL_NO_SYNC_KHR) egl().destroySync(mDisplay, mFence);
    mFence = egl().createSync(mDisplay, EGL_SYNC_FENCE_KHR, nullptr);
    if (mFence == EGL_NO_SYNC_KHR) {
        logError("eglCreateSyncKHR failed with EGL error 0x%X", eglGetError());
    }
}

void TextureMem::waitForFence() {
    if (mFence == EGL_NO_SYNC_KHR) return;
    // The flush bit: a fence still in an unflushed command buffer would never be reached.
    const EGLint result =
        egl().clientWaitSync(mDisplay, mFence, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
    if (result == EGL_FALSE) {
        logError("eglClientWaitSyncKHR failed with EGL error 0x%X", eglGetError());
    }
}

jobject TextureMem::lockBitmap(JNIEnv* env, int x, int y, int width, int height) {
    if (refuseWhenInvalid("lockBitmap")) return nullptr;
    if (env == nullptr) {
        logError("lockBitmap without a JNI environment");
        return nullptr;
    }
    if (mLockedBitmap != nullptr) {
        logError("lockBitmap: already locked, unlock first");
        return nullptr;
    }
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > mWidth - width || y > mHeight - height) {
        logError("lockBitmap: rectangle %d,%d %dx%d is not inside the %dx%d image", x, y, width,
                 height, mWidth, mHeight);
        return nullptr;
    }
    readImage(mPixels.get());
    uint8_t* origin = mPixels.get() + (static_cast<size_t>(y) * mWidth + x) * 4;
    jobject bitmap = platform::newBitmapOverMemory(
        env, origin, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
        static_cast<uint32_t>(mWidth) * 4, platform::ANDROID_BITMAP_FORMAT_RGBA_8888);
    if (bitmap == nullptr) {
        logError("lockBitmap: the JVM made no bitmap");
        return nullptr;
    }
    mLockedBitmap = env->NewGlobalRef(bitmap);
    env->GetJavaVM(&mVm);
    mLockX = x;
    mLockY = y;
    mLockWidth = width;
    mLockHeight = height;
    return bitmap;
}

void TextureMem::unlockBitmap(JNIEnv* env, jobject bitmap) {
    if (mLockedBitmap == nullptr) {
        logError("unlockBitmap without lockBitmap");
        return;
    }
    if (env == nullptr && mVm != nullptr)
        mVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (bitmap != nullptr && env != nullptr && !env->IsSameObject(bitmap, mLockedBitmap)) {
        logError("unlockBitmap: not the bitmap lockBitmap handed out, still locked");
        return;
    }
    writeRows(mLockX, mLockY, mLockWidth, mLockHeight);
    releaseLockedBitmap(env);
}

void TextureMem::readPixels(void* dst) {
    if (refuseWhenInvalid("readPixels")) return;
    if (dst == nullptr) {
        logError("readPixels into null");
        return;
    }
    readImage(dst);
}

void TextureMem::readImage(void* dst) {
    SavedBindings saved;
    glBindFramebuffer(GL_FRAMEBUFFER, mReadFramebuffer);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, dst);
}

void TextureMem::writeRows(int x, int y, int width, int height) {
    const size_t stride = static_cast<size_t>(mWidth) * 4;
    uint8_t* origin = mPixels.get() + y * stride + static_cast<size_t>(x) * 4;
    if (mFormat == FORMAT_RGBX_8888) {
        for (int row = 0; row < height; ++row) {
            uint8_t* pixel = origin + row * stride;
            for (int i = 0; i < width; ++i) pixel[4 * i + 3] = 0xFF;
        }
    }
    SavedBindings saved;
    glBindTexture(GL_TEXTURE_2D, mTexture);
    if (width == mWidth) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, origin);
        return;
    }
    // ES 2.0 has no GL_UNPACK_ROW_LENGTH: a narrower rectangle goes up a row at a time.
    for (int row = 0; row < height; ++row) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        origin + row * stride);
    }
}

void TextureMem::releaseLockedBitmap(JNIEnv* env) {
    if (env != nullptr) {
        // Recycled, the bitmap can no longer reach pixels that may move or go away; a pending
        // exception forbids the call, and then only the reference goes.
        if (!env->ExceptionCheck()) {
            jclass type = env->GetObjectClass(mLockedBitmap);
            jmethodID recycle = env->GetMethodID(type, "recycle", "()V");
            if (recycle != nullptr) env->CallVoidMethod(mLockedBitmap, recycle);
            env->DeleteLocalRef(type);
        }
        env->DeleteGlobalRef(mLockedBitmap);
    }
    mLockedBitmap = nullptr;
}

#endif  // __ANDROID__
