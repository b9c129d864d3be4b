// Image memory that the GPU and the CPU both reach: the GPU through an EGL image (getNativeBuffer,
// for glEGLImageTargetTexture2DOES and glEGLImageTargetRenderbufferStorageOES), the CPU through a
// bitmap it locks (lockBitmap ... unlockBitmap) or a copy of the whole image (readPixels).
// Fences order the two: addFence after the GPU work that uses the image has been issued,
// waitForFence before the CPU looks at it.
//
// Built on EGL_KHR_gl_texture_2D_image and EGL_KHR_fence_sync, which devices and Mesa both
// have, and the same code on both: the image is a texture of the GL context current at
// construction, wrapped in an EGL image, and that texture is the only copy of the pixels. A lock
// makes a bitmap of the rectangle's size (android.graphics.Bitmap.createBitmap, through JNI) and
// brings the rectangle into it; the unlock puts the bitmap's pixels back and recycles it, so
// between the two the bitmap is the image and afterwards the GPU sees what the CPU wrote. The
// bitmap's pixels are reached through the platform bitmap layer (AndroidBitmap.h): the system's
// on a device, the host's stand-in bitmap elsewhere. Rows are bottom first as GL stores them
// (the bitmap's row 0 is the rectangle's lowest GL row).
//
// Formats: 1 is RGBA, 8 bits a channel; 2 is the same layout with the fourth byte unused: the
// GPU reads alpha 1 whatever the CPU leaves there.
//
// Construction needs a current EGL context and a size the driver accepts; otherwise the object
// is unusable (isValid() false, getNativeBuffer() null) and every operation logs and does
// nothing. The destructor releases the EGL image and fence on the display, and the texture
// where its context is current; deleted on another thread, the texture waits for that context's
// GL thread (GlContextGroup::deleteNamesOf). A bitmap handed out by lockBitmap is
// recycled by unlockBitmap (or by the destructor, which does not write it back): it is a view of
// the lock, and writes to it after the lock would reach nothing.
//
// The memory belongs to the context it was made in: after a loss of that context
// (GlContextLink.h) the memory forgets its names without a GL call, releases its EGL
// image and is unusable; make new memory in the new context. The list of memories for that is
// kept beside the class, in TextureMem.cpp. A device build given -DNR_TEXTURE_MEM_LIBRARY links
// the companion library libtexture_mem instead of that file.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>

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

    // A new bitmap (local reference, RGBA_8888, width x height) holding the rectangle of the
    // memory, rows as the platform lays them out. Null, with a log line, when the rectangle is
    // not inside the image, when the memory is already locked, or when the JVM refuses the
    // bitmap.
    jobject lockBitmap(JNIEnv* env, int x, int y, int width, int height);
    // Ends the lock: the bitmap's pixels go back into the rectangle and the bitmap is recycled.
    // env and bitmap may be null (the lock holder is known, and so is the JVM of the lock);
    // another bitmap than the locked one is refused.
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
    enum class Direction { ToBitmap, ToImage };

    bool create();
    bool refuseWhenInvalid(const char* operation) const;
    void readImage(void* dst);
    bool copyRectangle(JNIEnv* env, jobject bitmap, int x, int y, int width, int height,
                       Direction direction);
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

    // The lock in progress: the bitmap handed out (global reference) and its rectangle.
    JavaVM* mVm = nullptr;
    jobject mLockedBitmap = nullptr;
    int mLockX = 0, mLockY = 0, mLockWidth = 0, mLockHeight = 0;

    friend struct TextureMemContextLoss;  // the context-loss bookkeeping
};
