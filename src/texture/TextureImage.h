// One GL texture object and the ways of filling its level 0: client pixels, compressed data or
// an EGL image. The name exists only while the image is live. The fills leave the texture
// bound to GL_TEXTURE_2D of the active unit and set no sampling parameters: those belong to
// the Texture2DState that samples the image, applied each time it binds.
//
// Filling an image that is not live is refused with a log line: there is no name to fill, and
// GL would otherwise put the pixels into texture 0. An image destroyed while live releases its
// name: at once where its context is current, otherwise on its GL thread's next render-manager
// call (GlContextLink).
//
// After a loss of the GL context (GlContextLink::contextLost) the image has forgotten its name
// and is not live; made live again it has a new name and no pixels: its data must be bound
// again, since the library does not keep a copy of it. Until then a texture state sampling it
// says so once in the log.
#pragma once

#include <GLES2/gl2.h>

#include "bridge/Holders.h"
#include "platform/GlContextLink.h"

class TextureImage {
public:
    TextureImage() = default;
    // Texture states that hold the image lose it (one log line).
    ~TextureImage();
    // One object per GL name: a copy would delete the name under the original.
    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;

    // true generates the name and binds it; false deletes it. An unchanged value does nothing;
    // so does true without a current context (one log line).
    void setLive(bool live);

    // glTexImage2D with the pixel format as internal format (ES 2.0 requires them equal); the
    // first argument is not used. pixels is read as GL unpacks rows (GL_UNPACK_ALIGNMENT).
    // Returns whether GL took the image; what it refused is logged and raised by the check.
    bool bindImage(unsigned int unused, int width, int height, unsigned int format,
                   unsigned int type, void* pixels);
    void bindCompressedImage(unsigned int internalFormat, int width, int height, int imageSize,
                             void* data);
    // Level 0 becomes the EGL image itself (GL_OES_EGL_image): no copy, later changes to the
    // image's memory show through.
    void bindEglImage(void* image);

    GLuint getTextureId() const { return mTextureId; }
    bool isLive() const { return mLive; }
    // Whether the image lost its pixels with the GL context and has not been given any since;
    // storage defined without pixels (a framebuffer's colour texture) counts as given.
    bool awaitsDataSinceContextLoss() const { return mAwaitingData; }
    void markImageDefined() { mAwaitingData = false; }

    // The context is gone: the name is dropped without a GL call.
    void forgetContext();

    // The texture states that sample the image.
    Holders& holders() { return mHolders; }

private:
    bool mLive = false;
    GLuint mTextureId = 0;
    bool mAwaitingData = false;
    GlContextLink::Of<TextureImage> mContextLink{this};
    Holders mHolders;
};
