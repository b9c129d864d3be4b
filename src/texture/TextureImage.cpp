/*
 * Creates, fills and deletes a single GL texture name; while mLive is false, mTextureId is 0.
 * setLive(true) has to come before a fill, because the three fills turn back on a non-live image
 * and otherwise bind the name and define its level 0. The context link is joined before the name
 * is generated and left after it is deleted. forgetContext sets mAwaitingData, which setLive
 * leaves alone and a later fill clears.
 */
#include "texture/TextureImage.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "render/RenderManager.h"

namespace {

// Mesa's libGLESv2 does not export the extension's entry point: it is resolved once, on the
// first EGL image bound.
PFNGLEGLIMAGETARGETTEXTURE2DOESPROC eglImageTargetTexture2D() {
    // A null result is kept too: the lookup is not tried again.
    static const auto sEntry = reinterpret_cast<PFNGLEGLIMAGETARGETTEXTURE2DOESPROC>(
        eglGetProcAddress("glEGLImageTargetTexture2DOES"));
    return sEntry;
}

// True means the caller must stop.
bool refuseWhenNotLive(bool live, const char* operation) {
    if (live) return false;
    loge_impl("TextureImage", "%s called when not live!", operation);
    return true;
}

}  // namespace

TextureImage::~TextureImage() {
    mContextLink.deleteNames(GlNameKind::Texture, &mTextureId, 1);
    mContextLink.leave();
    if (const int states = mHolders.dropAll()) {
        logw_impl("Texture2DState",
                  "texture image destroyed while %d live texture state(s) held it; they bind "
                  "texture 0 until they get another",
                  states);
    }
}

void TextureImage::setLive(bool live) {
    if (live == mLive) return;
    // Checked before mLive changes, so a refused call can be repeated once a context is current.
    // Going non-live skips the check, since the link handles the delete.
    if (live && RenderManager::refusedWithoutContext("TextureImage", "not made live")) return;
    mLive = live;
    if (live) {
        mContextLink.join();
        glGenTextures(1, &mTextureId);
        glErrorCheck("TextureImage.setLive() glGenTextures");
        // glGen*() only reserves the name; binding creates the object, so glIsTexture agrees.
        glBindTexture(GL_TEXTURE_2D, mTextureId);
        glErrorCheck("TextureImage.setLive() glBindTexture");
    } else {
        mContextLink.deleteNames(GlNameKind::Texture, &mTextureId, 1);
        mContextLink.leave();
        mTextureId = 0;
    }
}

void TextureImage::forgetContext() {
    // Were mLive left true, the next setLive(true) would return early and no new name would be
    // generated.
    mLive = false;
    mTextureId = 0;
    mAwaitingData = true;
}

bool TextureImage::bindImage(unsigned int, int width, int height, unsigned int format,
                             unsigned int type, void* pixels) {
    if (refuseWhenNotLive(mLive, "bindImage")) return false;
    glBindTexture(GL_TEXTURE_2D, mTextureId);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, type, pixels);
    // The one-argument check's rule (raised unless profiling), with the answer kept: a refused
    // image leaves level 0 as it was, so data lost with the context is still missing.
    if (glErrorCheck("TextureImage.bindImage()", !mEnableProfiler) != 0) return false;
    mAwaitingData = false;
    return true;
}

void TextureImage::bindCompressedImage(unsigned int internalFormat, int width, int height,
                                       int imageSize, void* data) {
    if (refuseWhenNotLive(mLive, "bindCompressedImage")) return;
    glBindTexture(GL_TEXTURE_2D, mTextureId);
    // imageSize must match the format and size exactly or GL refuses the data: 64x64 in ETC1 is 16
    // * 16 blocks of 8 bytes, 2048 in all.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, imageSize, data);
    mAwaitingData = false;
    glErrorCheck("TextureImage.bindCompressedImage()");
}

void TextureImage::bindEglImage(void* image) {
    if (refuseWhenNotLive(mLive, "bindEglImage")) return;
    PFNGLEGLIMAGETARGETTEXTURE2DOESPROC target = eglImageTargetTexture2D();
    if (target == nullptr) {
        loge_impl("TextureImage", "glEGLImageTargetTexture2DOES is not available");
        return;
    }
    glBindTexture(GL_TEXTURE_2D, mTextureId);
    // Acts on the texture currently bound, hence the bind first.
    target(GL_TEXTURE_2D, static_cast<GLeglImageOES>(image));
    mAwaitingData = false;
    glErrorCheck("TextureImage.bindEglImage()");
}
