#include "texture/Texture2DState.h"

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "render/RenderManager.h"
#include "texture/TextureImage.h"

Texture2DState::Texture2DState() : mUvTransform(Transform3D::neutral()) {}

Texture2DState::~Texture2DState() {
    RenderManager::releaseState(this, true);
}

bool Texture2DState::imageLost(void* owner, Hold&) {
    Texture2DState* state = static_cast<Texture2DState*>(owner);
    state->mTextureImage = nullptr;
    state->mMissingImageLogged = false;
    return state->mLive;
}

void Texture2DState::setLive(bool live, RenderManager* renderManager) {
    if (live != mLive) State::setLive(live, renderManager);
}

void Texture2DState::postDraw() {
    if (GlStateShadow* lean = GlStateShadow::active()) {
        lean->bindTexture2D(0);
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void Texture2DState::bindTexture(GlStateShadow* lean) {
    const GLuint name = mTextureImage != nullptr ? mTextureImage->getTextureId() : 0;
    if (name == 0) {
        // Texture 0 has no image in ES 2.0, so the sampler reads (0, 0, 0, 1): the shape draws
        // with a black texture rather than with whatever the unit held from an earlier draw.
        if (lean != nullptr) {
            lean->bindTexture2D(0);
        } else {
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        if (!mMissingImageLogged) {
            loge_impl("Texture2DState",
                      "bindTexture() without a live texture image, "
                      "texture 0 bound");
            mMissingImageLogged = true;
        }
        return;
    }
    if (mTextureImage->awaitsDataSinceContextLoss()) {
        // GL samples the incomplete texture as black without an error, so this line is the
        // only sign of it.
        if (!mMissingImageLogged) {
            logw_impl("Texture2DState",
                      "bindTexture() on texture %u, whose image was lost with the GL context: "
                      "bind its bitmap or compressed data again",
                      name);
            mMissingImageLogged = true;
        }
    } else {
        mMissingImageLogged = false;
    }
    if (lean != nullptr) {
        lean->bindTexture2D(name);
    } else {
        glBindTexture(GL_TEXTURE_2D, name);
    }
    // The parameters are the texture's, not the unit's, and another state may share the image
    // with other ones: they are sent with every bind, lean or not.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mMinFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mMagFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mWrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mWrapT);
    drawErrorCheck(lean, "Texture2DState glBindTexture");
}

void Texture2DState::setWrap(int s, int t) {
    mWrapS = s;
    mWrapT = t;
}

void Texture2DState::setTextureImage(TextureImage* image) {
    mTextureImage = image;
    mImageHold.attach(image != nullptr ? &image->holders() : nullptr);
    mMissingImageLogged = false;
}

void Texture2DState::setTileFactor(float const& x, float const& y) {
    mTileFactorX = x;
    mTileFactorY = y;
}

void Texture2DState::shadowOffset(float const& x, float const& y) {
    mShadowOffsetX = x;
    mShadowOffsetY = y;
}

void Texture2DState::sheenOffset(float const& x, float const& y) {
    mSheenOffsetX = x;
    mSheenOffsetY = y;
}
