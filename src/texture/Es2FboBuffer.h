// The colour storage of a framebuffer target: a texture that shapes sample afterwards
// (Es2FboTextureBuffer) or a renderbuffer read back into bitmaps (Es2FboBitmapBuffer). The
// target owns neither its buffer nor the other way round; the target sizes its buffer, makes it
// live with itself and asks it to define and attach its storage. A buffer destroyed while a
// target holds it leaves the target without a buffer (one log line).
#pragma once

#include "bridge/Holders.h"
#include "bridge/Log.h"

class Es2FboRenderTarget;

class Es2FboBuffer {
public:
    Es2FboBuffer() = default;
    Es2FboBuffer(const Es2FboBuffer&) = delete;
    Es2FboBuffer& operator=(const Es2FboBuffer&) = delete;

    // Virtual slots, in this order.
    virtual ~Es2FboBuffer() {
        if (const int targets = mHolders.dropAll()) {
            logw_impl("Es2FboRenderTarget",
                      "buffer destroyed while %d live framebuffer target(s) held it; they "
                      "frame nothing until they get another",
                      targets);
        }
    }
    virtual void setLive(bool live) = 0;
    // Creates or redefines the colour storage at the current size.
    virtual void bindTexture() = 0;
    // Attaches the storage as colour attachment 0 of the bound framebuffer.
    virtual void bindFramebuffer() = 0;
    // Takes effect in GL at the next bindTexture.
    virtual void setSize(int width, int height) {
        mWidth = width;
        mHeight = height;
    }
    // The end of a frame drawn into the storage.
    virtual void postDraw() {}
    virtual void setTarget(Es2FboRenderTarget* target) { mTarget = target; }

    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    Es2FboRenderTarget* getTarget() const { return mTarget; }
    // The framebuffer targets that draw into the buffer.
    Holders& holders() { return mHolders; }

protected:
    int mWidth = 0;
    int mHeight = 0;
    Es2FboRenderTarget* mTarget = nullptr;  // not owned

private:
    Holders mHolders;
};
