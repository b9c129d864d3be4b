// The render state of one texture unit of a shape (slots STATE_TEXTURE0..3): the image it
// samples, how GL samples it (wrap, filters) and the per-texture values the shader feeding
// sends with it. It points at a TextureImage it does not own and does not make live; several
// states may share one image with different settings, which is why bindTexture sets every
// parameter on each bind.
//
// Who calls what: the render manager calls preDraw (nothing to do: the unit is not known
// until the shader says which sampler reads the state) and postDraw (unbinds GL_TEXTURE_2D of
// the active unit). The shader feeding makes the unit active, calls bindTexture, and reads the
// values below for the uniforms of that unit. Setters touch no GL state; a change shows at
// the next bindTexture.
#pragma once

#include <GLES2/gl2.h>

#include "bridge/Holders.h"
#include "math/Transform3D.h"
#include "render/GlStateShadow.h"
#include "render/State.h"

class TextureImage;

class Texture2DState : public State {
public:
    Texture2DState();
    ~Texture2DState() override;

    // Only a change of the live flag reaches State::setLive (which withdraws the state from
    // the render manager's slots when going non-live).
    void setLive(bool live, RenderManager* renderManager) override;
    void preDraw() override {}
    void postDraw() override;

    // Binds the image to GL_TEXTURE_2D of the active unit and applies min filter, mag filter,
    // wrap s, wrap t. Without an image that has a name (none set, or one not live) it binds
    // texture 0, which samples as opaque black, and logs that once until an image is set or a
    // bind finds one again. An image made live again after a context loss and not yet given its
    // data is bound and samples black; that is logged once until it has its data again.
    // With lean's shadow the bind is skipped when the unit already holds the name, and the
    // error check is left to the end of the lean span.
    void bindTexture() { bindTexture(nullptr); }
    void bindTexture(GlStateShadow* lean);

    // Sampling parameters, GL enum values (GL_REPEAT, GL_NEAREST, ...).
    void setWrap(int s, int t);
    void setMagFilter(int filter) { mMagFilter = filter; }
    void setMinFilter(int filter) { mMinFilter = filter; }

    // The image sampled; not owned, may be null. An image destroyed while held is taken out:
    // the state then binds texture 0 as one that never had an image.
    void setTextureImage(TextureImage* image);
    TextureImage* getTextureImage() const { return mTextureImage; }

    // Texture-coordinate repeat factor (the tile uniforms): the built-in shaders scale the
    // coordinate about the texture centre, (c - 0.5) * tile + 0.5, so (2, 2) repeats the
    // texture twice across the surface, centred. (1, 1) by default.
    void setTileFactor(float const& x, float const& y);
    float getTileFactorx() const { return mTileFactorX; }
    float getTileFactory() const { return mTileFactorY; }

    // Texture-coordinate offset of the drop-shadow lookup (u_ShadowOffset / ShadowOff): the
    // shadow is the content sampled at its coordinate plus this offset.
    void shadowOffset(float const& x, float const& y);
    float getShadowOffsetx() const { return mShadowOffsetX; }
    float getShadowOffsety() const { return mShadowOffsetY; }

    // The sheen (highlight) layer (u_PlastoOffset / PlastoOffset): x shifts the sheen's
    // texture coordinate along u, y is the strength the sheen texel is multiplied by. Hence
    // the default (0, 1): unshifted, full strength.
    void sheenOffset(float const& x, float const& y);
    float getSheenOffsetx() const { return mSheenOffsetX; }
    float getSheenOffsety() const { return mSheenOffsetY; }

    // Transform applied to texture coordinates about the texture centre (the UV matrix): its
    // 4x4 matrix is Transform3D::toMatrix4x4(), sent untransposed. Neutral by default. The
    // reference is writable: the managed side reads and writes the transform through it.
    void setUvTransform(Transform3D const& transform) { mUvTransform = transform; }
    Transform3D& getUvTransform() { return mUvTransform; }

private:
    GLenum mWrapS = GL_CLAMP_TO_EDGE;
    GLenum mWrapT = GL_CLAMP_TO_EDGE;
    GLenum mMagFilter = GL_LINEAR;
    GLenum mMinFilter = GL_LINEAR;
    float mTileFactorX = 1;
    float mTileFactorY = 1;
    float mShadowOffsetX = 0;
    float mShadowOffsetY = 0;
    float mSheenOffsetX = 0;
    float mSheenOffsetY = 1;
    Transform3D mUvTransform;
    TextureImage* mTextureImage = nullptr;
    bool mMissingImageLogged = false;
    static bool imageLost(void* state, Hold& hold);
    Hold mImageHold{this, &Texture2DState::imageLost};
};
