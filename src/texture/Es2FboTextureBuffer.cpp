/*
 * Gives a framebuffer target a texture as its colour storage. The target calls setLive first,
 * which gets the texture name, then bindTexture to define the image at the current size, then
 * bindFramebuffer to attach it. A resize of a live target repeats the last two on the same name.
 */
#include "texture/Es2FboTextureBuffer.h"

#include <GLES2/gl2.h>

#include "bridge/GlError.h"
#include "bridge/Log.h"

namespace {

// Without a name, GL would define and attach texture 0 in its place.
bool refuseWhenNotLive(const TextureImage& texture, const char* operation) {
    if (texture.isLive()) return false;
    loge_impl("Es2FboTextureBuffer", "%s called when not live!", operation);
    return true;
}

}  // namespace

void Es2FboTextureBuffer::setLive(bool live) {
    mTexture.setLive(live);
}

void Es2FboTextureBuffer::bindTexture() {
    if (refuseWhenNotLive(mTexture, "bindTexture")) return;
    glBindTexture(GL_TEXTURE_2D, mTexture.getTextureId());
    glErrorCheck("Es2FboTextureBuffer.bindTexture() glBindTexture");
    // Only level 0 is defined, so a mipmapping filter, GL's default for minification, would leave
    // the texture incomplete. ES 2 also needs edge clamping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, mWidth, mHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                 nullptr);
    mTexture.markImageDefined();
    glErrorCheck("Es2FboTextureBuffer.bindTexture() glTexImage2D");
}

void Es2FboTextureBuffer::bindFramebuffer() {
    if (refuseWhenNotLive(mTexture, "bindFramebuffer")) return;
    // Attaches to whichever framebuffer is bound, so the target binds its own first.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           mTexture.getTextureId(), 0);
    // The label is the one the managed side has always seen, spelling included.
    glErrorCheck("Es2FboTextureBuffer.binFramebuffer() glFramebufferTexture2D");
}
