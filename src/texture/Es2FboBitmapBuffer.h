// Colour storage read back into Android bitmaps: a renderbuffer, RGBA 8 bits a channel. On GPUs
// of vendor type NVIDIA the renderbuffer's storage is shared image memory (TextureMem, owned):
// postDraw fences the frame, and lockBitmap hands the finished frame to the managed side as a
// bitmap without a copy; elsewhere the frame is copied out with glReadPixels and lockBitmap
// answers null. The path is chosen at each live switch; shared memory that cannot be made
// falls back to the copying path with a log line.
//
// Rows come out bottom first, as GL stores them: row 0 of the bitmap is the bottom of the frame.
#pragma once

#include <GLES2/gl2.h>
#include <jni.h>

#include <memory>

#include "platform/GlContextLink.h"
#include "platform/TextureMem.h"
#include "texture/Es2FboBuffer.h"

class Es2FboBitmapBuffer : public Es2FboBuffer {
public:
    Es2FboBitmapBuffer() = default;
    ~Es2FboBitmapBuffer() override;

    // An unchanged value does nothing.
    void setLive(bool live) override;
    void bindTexture() override;
    void bindFramebuffer() override;
    void postDraw() override;

    // The frame as a bitmap over the shared memory, after the last frame's fence; null off the
    // zero-copy path. Hand it back with unlockBitmap, after which it is recycled.
    jobject lockBitmap(JNIEnv* env);
    void unlockBitmap();
    // The whole frame, width * height * 4 bytes, into pixels. Not live: logged, untouched.
    void readPixels(void* pixels);
    // readPixels into the locked pixels of a bitmap. Refused with a log line, nothing read, when
    // not live or when the bitmap is not an RGBA_8888 bitmap of the buffer's size with rows of
    // width * 4 bytes (null, recycled, another size or config). Returns whether it read.
    bool readIntoBitmap(JNIEnv* env, jobject bitmap);

    // The context is gone: the renderbuffer is dropped without a GL call, not live. Shared
    // memory forgets its own names and is made anew at the next live switch.
    void forgetContext();

    bool isLive() const { return mLive; }
    bool isZeroCopy() const { return mZeroCopy; }
    GLuint getRenderbuffer() const { return mRenderbuffer; }
    TextureMem* getTextureMem() const { return mTextureMem.get(); }

private:
    bool makeSharedMemory();

    std::unique_ptr<TextureMem> mTextureMem;
    GLuint mRenderbuffer = 0;
    bool mLive = false;
    bool mZeroCopy = false;
    GlContextLink::Of<Es2FboBitmapBuffer> mContextLink{this};
};
