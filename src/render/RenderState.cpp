/*
 * Applies culling, depth and colour-mask settings as departures from the render manager's
 * baseline, then restores that baseline. The setters only store values; preDraw() sends them to
 * GL, and postDraw() reads the same fields to decide what to put back. With an active shadow both
 * switch capabilities through it and leave error reading to the span; otherwise they check for
 * errors as they go.
 */
#include "render/RenderState.h"

#include "bridge/GlError.h"
#include "render/RenderManager.h"

RenderState::~RenderState() {
    // Done here and not in the base destructor, because once this body has ended a virtual call no
    // longer reaches this class's postDraw().
    RenderManager::releaseState(this, true);
}

// A state already in its slot is not applied again by the next setStates(), which compares
// pointers, not settings.
void RenderState::setDepthTest(unsigned char enabled, unsigned int function) {
    mDepthTestEnabled = enabled != 0;
    mDepthFunction = function;
}

void RenderState::setCullFace(unsigned char enabled, unsigned int mode) {
    mCullFaceEnabled = enabled != 0;
    mCullFaceMode = mode;
}

void RenderState::setColorMask(unsigned char red, unsigned char green, unsigned char blue,
                               unsigned char alpha) {
    mRed = red != 0;
    mGreen = green != 0;
    mBlue = blue != 0;
    mAlpha = alpha != 0;
}

// Culling and depth testing are on in the baseline, so only disabling needs a call here.
void RenderState::preDraw() {
    if (GlStateShadow* lean = GlStateShadow::active()) {
        glCullFace(mCullFaceMode);
        if (!mCullFaceEnabled) lean->setCapability(GL_CULL_FACE, false);
        if (!mDepthTestEnabled) lean->setCapability(GL_DEPTH_TEST, false);
        glDepthFunc(mDepthFunction);
        // With only red closed this sends (0, 1, 1, 1) and postDraw() reopens all four; a fully
        // open mask costs no call in either.
        if (!allChannelsWritable()) glColorMask(mRed, mGreen, mBlue, mAlpha);
        return;
    }
    glCullFace(mCullFaceMode);
    glErrorCheck("RenderState::preDraw() GL_BACK");
    if (!mCullFaceEnabled) glDisable(GL_CULL_FACE);
    glErrorCheck("RenderState::preDraw() GL_CULL_FACE");
    if (!mDepthTestEnabled) glDisable(GL_DEPTH_TEST);
    glErrorCheck("RenderState::preDraw() GL_DEPTH_TEST");
    glDepthFunc(mDepthFunction);
    glErrorCheck("RenderState::preDraw() glDepthFunc");
    if (allChannelsWritable()) return;
    glColorMask(mRed, mGreen, mBlue, mAlpha);
    glErrorCheck("RenderState::preDraw() glColorMask");
}

void RenderState::postDraw() {
    if (GlStateShadow* lean = GlStateShadow::active()) {
        // Restored without a condition, as preDraw() sets the face mode and the depth function
        // without one.
        glCullFace(GL_BACK);
        if (!mCullFaceEnabled) lean->setCapability(GL_CULL_FACE, true);
        if (!mDepthTestEnabled) lean->setCapability(GL_DEPTH_TEST, true);
        glDepthFunc(GL_LEQUAL);
        if (!allChannelsWritable()) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    glCullFace(GL_BACK);
    glErrorCheck("RenderState::postDraw() GL_BACK");
    if (!mCullFaceEnabled) {
        glEnable(GL_CULL_FACE);
        glErrorCheck("RenderState::postDraw() GL_CULL_FACE");
    }
    if (!mDepthTestEnabled) {
        glEnable(GL_DEPTH_TEST);
        glErrorCheck("RenderState::postDraw() GL_DEPTH_TEST");
    }
    glDepthFunc(GL_LEQUAL);
    glErrorCheck("RenderState::postDraw() glDepthFunc");
    if (!allChannelsWritable()) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glErrorCheck("RenderState::postDraw() glColorMask");
    }
}
