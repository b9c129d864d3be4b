// Blending: enabled with separate RGB and alpha factors and equations while the state owns its
// slot, disabled again when it leaves. No error checks: blending parameters are plain enums.
#pragma once

#include <GLES2/gl2.h>

#include "render/State.h"

class BlendState : public State {
public:
    BlendState() = default;
    // Withdraws the state from the render managers that still apply it.
    ~BlendState() override;

    void preDraw() override;
    void postDraw() override;

    void setBlendFunc(unsigned int sourceRgb, unsigned int destinationRgb, unsigned int sourceAlpha,
                      unsigned int destinationAlpha);
    void setBlendOp(unsigned int rgbEquation, unsigned int alphaEquation);

private:
    // GL's own defaults, so that a state drawn before its setters were called blends as if
    // blending were off.
    GLenum mSourceRgb = GL_ONE;
    GLenum mDestinationRgb = GL_ZERO;
    GLenum mSourceAlpha = GL_ONE;
    GLenum mDestinationAlpha = GL_ZERO;
    GLenum mRgbEquation = GL_FUNC_ADD;
    GLenum mAlphaEquation = GL_FUNC_ADD;
};
