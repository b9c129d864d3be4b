/*
 * Setters only store the factors and equations; preDraw switches blending on and sends all of them
 * to GL, so a change made between the two draw calls shows at the next preDraw.
 */
#include "render/BlendState.h"

#include "render/RenderManager.h"

BlendState::~BlendState() {
    RenderManager::releaseState(this, true);
}

void BlendState::setBlendFunc(unsigned int sourceRgb, unsigned int destinationRgb,
                              unsigned int sourceAlpha, unsigned int destinationAlpha) {
    mSourceRgb = sourceRgb;
    mDestinationRgb = destinationRgb;
    mSourceAlpha = sourceAlpha;
    mDestinationAlpha = destinationAlpha;
}

void BlendState::setBlendOp(unsigned int rgbEquation, unsigned int alphaEquation) {
    mRgbEquation = rgbEquation;
    mAlphaEquation = alphaEquation;
}

void BlendState::preDraw() {
    if (GlStateShadow* lean = GlStateShadow::active()) {
        // Only the on/off switch goes through an active shadow; factors and equations go straight
        // to GL either way.
        lean->setCapability(GL_BLEND, true);
    } else {
        glEnable(GL_BLEND);
    }
    glBlendFuncSeparate(mSourceRgb, mDestinationRgb, mSourceAlpha, mDestinationAlpha);
    glBlendEquationSeparate(mRgbEquation, mAlphaEquation);
}

void BlendState::postDraw() {
    // Factors and equations stay set in GL; they have no effect while blending is off.
    if (GlStateShadow* lean = GlStateShadow::active()) {
        lean->setCapability(GL_BLEND, false);
        return;
    }
    glDisable(GL_BLEND);
}
