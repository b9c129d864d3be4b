// Image memory that the GPU and the CPU both reach: the GPU through an EGL image (getNativeBuffer,
// for glEGLImageTargetTexture2DOES and glEGLImageTargetRenderbufferStorageOES), the CPU through a
// bitmap it locks (lockBitmap ... unlockBitmap) or a copy of the whole image (readPixels).
// Fences order the two: addFence after the GPU work that uses the image has been issued,
// waitForFence before the CPU looks at it.
//
// On a device this class is the companion library libtexture_mem; this is the host's own,
// built on EGL_KHR_gl_texture_2D_image and EGL_KHR_fence_sync. The image is a texture of the GL
// context current at construction, wrapped in an EGL image; the CPU side is a block of
// width * height pixels of 4 bytes, rows bottom first as GL stores them (row 0 is GL's y = 0).
// lockBitmap brings the GPU image into that block and unlockBitmap puts the locked rectangle
// back, so between the two the bitmap is the image and afterwards the GPU sees what the CPU
// wrote.
//
// Formats: 1 is RGBA, 8 bits a channel; 2 is the same layout with the fourth byte unused: the
// GPU reads alpha 1 whatever the CPU leaves there.
//
// Construction needs a current EGL context and a size the driver accepts; otherwise the object
// is unusable (isValid() false, getNativeBuffer() null) and every operation logs and does
// nothing. Delete it on the GL thread with its context current: the destructor releases the
// texture there and the EGL image and fence on the display. A bitmap handed out by lockBitmap is
// recycled by unlockBitmap (or by the destructor), because its pixels are this object's memory.
//
// The memory belongs to the context it was made in: after a loss of that context
// (GlContextLink::contextLost) the host's memory forgets its names without a GL call, releases
// its EGL image and is unusable; make new memory in the new context. The host keeps the list of
// memories for that beside the class, not in it: on a device the layout is the companion
// library's.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>
#include <memory>

class TextureMem {
public:
    enum Format { FORMAT_RGBA_8888 = 1, FORMAT_RGBX_8888 = 2 };

    TextureMem(int width, int height, int format);
    ~TextureMem();
    TextureMem(const TextureMem&) = delete;
    TextureMem& operator=(const TextureMem&) = delete;

    // The EGLImageKHR of the memory; null when unusable.
    void* getNativeBuffer() const { return mImage; }

    // Replaces the last fence by one after every GL command issued so far.
    void addFence();
    // Blocks until the GPU has passed the last fence; returns at once without one. The fence is
    // kept, so waiting again costs nothing.
    void waitForFence();

    // A bitmap (local reference, RGBA_8888) whose pixels are the rectangle of the memory, rows
    // width * 4 bytes apart. Null, with a log line, when the rectangle is not inside the image,
    // when the memory is already locked, or when the JVM refuses the bitmap.
    jobject lockBitmap(JNIEnv* env, int x, int y, int width, int height);
    // Ends the lock: the rectangle goes back to the GPU and the bitmap is recycled. env and
    // bitmap may be null (the lock holder is known); another bitmap than the locked one is
    // refused.
    void unlockBitmap(JNIEnv* env, jobject bitmap);
    // The whole image, width * height * 4 bytes, into dst, rows bottom first.
    void readPixels(void* dst);

    bool isValid() const { return mImage != nullptr; }
    bool isLocked() const { return mLockedBitmap != nullptr; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    int getFormat() const { return mFormat; }
    // For tests: the fence of the last addFence (EGL_NO_SYNC_KHR before the first).
    EGLSyncKHR lastFence() const { return mFence; }

private:
    bool create();
    bool refuseWhenInvalid(const char* operation) const;
    void readImage(void* dst);
    void writeRows(int x, int y, int width, int height);
    void releaseLockedBitmap(JNIEnv* env);

    int mWidth;
    int mHeight;
    int mFormat;
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    GLuint mTexture = 0;
    // Framebuffer over mTexture: how the CPU side reads the GPU image.
    GLuint mReadFramebuffer = 0;
    EGLImageKHR mImage = nullptr;
    EGLSyncKHR mFence = EGL_NO_SYNC_KHR;
    std::unique_ptr<uint8_t[]> mPixels;

    // The lock in progress: the bitmap handed out (global reference) and its rectangle.
    JavaVM* mVm = nullptr;
    jobject mLockedBitmap = nullptr;
    int mLockX = 0, mLockY = 0, mLockWidth = 0, mLockHeight = 0;

    friend struct TextureMemContextLoss;  // the host's context-loss bookkeeping
};
