#include "platform/TextureMem.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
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

// Every memory alive, reached at a loss of its context. The list sits here, not in the object:
// only the loss walks it. Its own mutex: memories are made and destroyed on every view's GL
// thread, and destroyed from any thread.
struct TextureMemContextLoss {
    static std::mutex& mutex() {
        static std::mutex* sMutex = new std::mutex;
        return *sMutex;
    }
    static std::vector<TextureMem*>& live() {
        static std::vector<TextureMem*>* sLive = new std::vector<TextureMem*>;
        return *sLive;
    }

    // The image's source texture died with the context, and a new context may hand the same
    // EGLContext value out again, so the destructor must not take the names for its own. The
    // image and the fence are EGL's, on the display, which outlives the context. Only the
    // memories of the lost context (all of them for EGL_NO_CONTEXT) forget.
    static void forget(EGLContext lost) {
        std::lock_guard<std::mutex> lock(mutex());
        for (TextureMem* m : live()) {
            if (lost != EGL_NO_CONTEXT && m->mContext != lost) continue;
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

TextureMem::TextureMem(int width, int height, int format)
    : mWidth(width), mHeight(height), mFormat(format) {
    GlContextGroup::setContextLossHook(TextureMemContextLoss::forget);
    if (!create()) {
        // Whatever was made before the failure goes; the object stays, unusable.
        if (mImage != nullptr) egl().destroyImage(mDisplay, mImage);
        mImage = nullptr;
        glDeleteFramebuffers(1, &mReadFramebuffer);
        glDeleteTextures(1, &mTexture);
        mReadFramebuffer = 0;
        mTexture = 0;
    }
    // Listed once made: a loss on another thread never sees a memory half built. A failed
    // allocation leaves it unlisted; its names then go with their context.
    std::lock_guard<std::mutex> lock(TextureMemContextLoss::mutex());
    try {
        TextureMemContextLoss::live().push_back(this);
    } catch (const std::bad_alloc&) {
        logError("out of memory listing the memory for context loss");
    }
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
    // The first contents, black and transparent (opaque for format 2). The GPU image is the
    // only copy kept: the CPU reaches it through a bitmap of its own while locked.
    const size_t bytes = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * 4;
    std::unique_ptr<uint8_t[]> initial(new (std::nothrow) uint8_t[bytes]);
    if (initial == nullptr) {
        logError("%dx%d: out of memory", mWidth, mHeight);
        return false;
    }
    memset(initial.get(), 0, bytes);
    if (mFormat == FORMAT_RGBX_8888) {
        for (size_t i = 3; i < bytes; i += 4) initial[i] = 0xFF;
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
                     initial.get());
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
    {
        std::lock_guard<std::mutex> lock(TextureMemContextLoss::mutex());
        std::vector<TextureMem*>& live = TextureMemContextLoss::live();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
    if (mLockedBitmap != nullptr) {
        JNIEnv* env = nullptr;
        if (mVm != nullptr) mVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        releaseLockedBitmap(env);
    }
    if (mFence != EGL_NO_SYNC_KHR) egl().destroySync(mDisplay, mFence);
    if (mImage != nullptr) egl().destroyImage(mDisplay, mImage);
    // The names belong to the context the memory was made in; in any other they would name
    // someone else's objects. Elsewhere they wait for that context's GL thread.
    GlContextGroup::deleteNamesOf(mContext, GlNameKind::Framebuffer, &mReadFramebuffer, 1);
    GlContextGroup::deleteNamesOf(mContext, GlNameKind::Texture, &mTexture, 1);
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
    jobject bitmap =
        platform::newBitmap(env, width, height, platform::ANDROID_BITMAP_FORMAT_RGBA_8888);
    if (bitmap == nullptr) {
        logError("lockBitmap: the JVM made no bitmap");
        return nullptr;
    }
    if (!copyRectangle(env, bitmap, x, y, width, height, Direction::ToBitmap)) {
        env->DeleteLocalRef(bitmap);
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
    if (env == nullptr || env->ExceptionCheck()) {
        // The bitmap's pixels are reached through JNI, which takes no call without an
        // environment or with an exception pending: the lock ends without them.
        logError("unlockBitmap: %s, the bitmap's pixels are not written back",
                 env == nullptr ? "no JNI environment on this thread" : "an exception is pending");
    } else {
        copyRectangle(env, mLockedBitmap, mLockX, mLockY, mLockWidth, mLockHeight,
                      Direction::ToImage);
    }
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

bool TextureMem::copyRectangle(JNIEnv* env, jobject bitmap, int x, int y, int width, int height,
                               Direction direction) {
    const char* operation = direction == Direction::ToBitmap ? "lockBitmap" : "unlockBitmap";
    platform::AndroidBitmapInfo info{};
    void* pixels = nullptr;
    const int infoResult = platform::AndroidBitmap_getInfo(env, bitmap, &info);
    if (infoResult < 0 || info.width != static_cast<uint32_t>(width) ||
        info.height != static_cast<uint32_t>(height) ||
        info.format != platform::ANDROID_BITMAP_FORMAT_RGBA_8888 ||
        info.stride < static_cast<uint32_t>(width) * 4) {
        logError("%s: the bitmap is not %dx%d RGBA_8888 (error %d)", operation, width, height,
                 infoResult);
        return false;
    }
    const int lockResult = platform::AndroidBitmap_lockPixels(env, bitmap, &pixels);
    if (lockResult < 0) {
        logError("%s: the bitmap's pixels cannot be locked (error %d)", operation, lockResult);
        return false;
    }
    uint8_t* rows = static_cast<uint8_t*>(pixels);
    const size_t stride = info.stride;
    SavedBindings saved;
    if (direction == Direction::ToBitmap) {
        glBindFramebuffer(GL_FRAMEBUFFER, mReadFramebuffer);
        if (stride == static_cast<size_t>(width) * 4) {
            glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows);
        } else {
            // ES 2.0 has no GL_PACK_ROW_LENGTH: rows the platform padded come a row at a time.
            for (int row = 0; row < height; ++row) {
                glReadPixels(x, y + row, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, rows + row * stride);
            }
        }
    } else {
        if (mFormat == FORMAT_RGBX_8888) {
            for (int row = 0; row < height; ++row) {
                uint8_t* pixel = rows + row * stride;
                for (int i = 0; i < width; ++i) pixel[4 * i + 3] = 0xFF;
            }
        }
        glBindTexture(GL_TEXTURE_2D, mTexture);
        if (stride == static_cast<size_t>(width) * 4) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows);
        } else {
            for (int row = 0; row < height; ++row) {
                glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                rows + row * stride);
            }
        }
    }
    platform::AndroidBitmap_unlockPixels(env, bitmap);
    return true;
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
