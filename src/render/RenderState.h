// Fixed-function render state: culling, depth test and function, colour mask, and a sort
// offset that only the parallax-transparency bin reads. preDraw departs from the baseline the
// render manager set up; postDraw returns to it. The setters touch no GL.
#pragma once

#include <GLES2/gl2.h>

#include "render/State.h"

class RenderState : public State {
public:
    RenderState() = default;
    // Withdraws the state from the render managers that still apply it.
    ~RenderState() override;

    void preDraw() override;
    void postDraw() override;

    void setDepthTest(unsigned char enabled, unsigned int function);
    void setCullFace(unsigned char enabled, unsigned int mode);
    void setColorMask(unsigned char red, unsigned char green, unsigned char blue,
                      unsigned char alpha);
    void setRenderOffset(float offset) { mRenderOffset = offset; }
    float getRenderOffset() const { return mRenderOffset; }

private:
    bool allChannelsWritable() const { return mRed && mGreen && mBlue && mAlpha; }

    GLenum mDepthFunction = GL_LEQUAL;
    GLenum mCullFaceMode = GL_BACK;
    bool mDepthTestEnabled = true;
    bool mCullFaceEnabled = true;
    bool mRed = true;
    bool mBlue = true;
    bool mGreen = true;
    bool mAlpha = true;
    float mRenderOffset = 0.0f;
};
