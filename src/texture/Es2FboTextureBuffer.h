// Colour storage that is a texture: a frame drawn into the target becomes an image that shapes
// sample through a Texture2DState holding getTexture(). The texture is 16-bit RGB (5-6-5), so
// it samples with alpha 1, and filters linearly, clamped at the edges. It exists while the
// buffer is live; like every TextureImage, it is not deleted by the destructor.
#pragma once

#include "texture/Es2FboBuffer.h"
#include "texture/TextureImage.h"

class Es2FboTextureBuffer : public Es2FboBuffer {
public:
    Es2FboTextureBuffer() = default;
    ~Es2FboTextureBuffer() override = default;

    // Generates or deletes the texture name.
    void setLive(bool live) override;
    // Redefines level 0 at the buffer's size, contents undefined until drawn.
    void bindTexture() override;
    void bindFramebuffer() override;

    TextureImage* getTexture() { return &mTexture; }

private:
    TextureImage mTexture;
};
