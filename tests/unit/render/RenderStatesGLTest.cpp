// RenderState and BlendState preDraw/postDraw, their effect read back from GL: culling, depth
// function, colour mask, blend enable, factors and equations; postDraw returns to the baseline.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "render/BlendState.h"
#include "render/RenderManager.h"
#include "render/RenderState.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/GlQuery.h"
#include "support/RenderManagerTest.h"

using testsupport::integer;

namespace {

// The mask is held in the order GL returns it: red, green, blue, alpha.
struct GlFixedFunction {
    bool cullEnabled;
    GLint cullMode;
    bool depthEnabled;
    GLint depthFunc;
    GLboolean mask[4];
};

// Asks the driver instead of the RenderState object, so it needs a current GL context.
GlFixedFunction readFixedFunction() {
    GlFixedFunction s{};
    s.cullEnabled = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cullMode);
    s.depthEnabled = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.mask);
    return s;
}

// Uses EXPECT throughout, so one mismatch does not hide the others; the channel index tells which
// mask entry differed.
void expectState(const GlFixedFunction& actual, const GlFixedFunction& expected) {
    EXPECT_EQ(actual.cullEnabled, expected.cullEnabled);
    EXPECT_EQ(actual.cullMode, expected.cullMode);
    EXPECT_EQ(actual.depthEnabled, expected.depthEnabled);
    EXPECT_EQ(actual.depthFunc, expected.depthFunc);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(actual.mask[i], expected.mask[i]) << "channel " << i;
}

// Serves both as what a default RenderState sets and as what postDraw must leave behind. It is not
// GL's own initial state, where culling and the depth test are off and the depth function is
// GL_LESS.
const GlFixedFunction kBaseline{true, GL_BACK, true, GL_LEQUAL, {1, 1, 1, 1}};

// A plain function pointer, so the configuring lambdas cannot capture anything.
struct RenderStateCase {
    const char* name;
    void (*configure)(RenderState&);
    GlFixedFunction during;
};

// Rows that switch a test off also pass a non-baseline mode: NoDepthTest expects the test disabled
// and GL_GREATER still sent to GL. The names become test name suffixes, so they must be unique and
// free of spaces.
const RenderStateCase kRenderStates[] = {
    {"Default", [](RenderState&) {}, kBaseline},
    {"AlphaMaskedOff",
     [](RenderState& s) { s.setColorMask(1, 1, 1, 0); },
     {true, GL_BACK, true, GL_LEQUAL, {1, 1, 1, 0}}},
    // The setter takes red, green, blue, alpha whatever the field order.
    {"GreenMaskedOff",
     [](RenderState& s) { s.setColorMask(1, 0, 1, 1); },
     {true, GL_BACK, true, GL_LEQUAL, {1, 0, 1, 1}}},
    {"FrontFacesNoCulling",
     [](RenderState& s) { s.setCullFace(0, GL_FRONT); },
     {false, GL_FRONT, true, GL_LEQUAL, {1, 1, 1, 1}}},
    {"DepthAlways",
     [](RenderState& s) { s.setDepthTest(1, GL_ALWAYS); },
     {true, GL_BACK, true, GL_ALWAYS, {1, 1, 1, 1}}},
    {"NoDepthTest",
     [](RenderState& s) { s.setDepthTest(0, GL_GREATER); },
     {true, GL_BACK, false, GL_GREATER, {1, 1, 1, 1}}},
};

// Also the fixture of the plain TEST_F cases below, which have no parameter and must not call
// GetParam.
class RenderStateGLTest : public testsupport::RenderManagerGLTest,
                          public ::testing::WithParamInterface<RenderStateCase> {};

TEST_P(RenderStateGLTest, PreDrawDepartsAndPostDrawReturnsToBaseline) {
    RenderState state;
    GetParam().configure(state);
    state.preDraw();
    expectState(readFixedFunction(), GetParam().during);
    state.postDraw();
    expectState(readFixedFunction(), kBaseline);
    // GL keeps an error until it is read, so this one check covers the calls and queries above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(, RenderStateGLTest, ::testing::ValuesIn(kRenderStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderStateGLTest, OffsetIsStoredOnly) {
    RenderState state;
    state.setRenderOffset(2.5f);
    EXPECT_EQ(state.getRenderOffset(), 2.5f);
}

// Colour and alpha get different factors and equations, so a swapped or shared argument shows up.
TEST_F(RenderStateGLTest, BlendStateEnablesSeparateFactorsAndEquations) {
    BlendState blend;
    blend.setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    blend.setBlendOp(GL_FUNC_ADD, GL_FUNC_REVERSE_SUBTRACT);
    blend.preDraw();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), GL_ZERO);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_ALPHA), GL_FUNC_REVERSE_SUBTRACT);
    blend.postDraw();
    // Only the enable flag is checked here; the factors and equations are not.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// One and zero with addition yield the source colour unchanged, as if blending were off.
TEST_F(RenderStateGLTest, UnsetBlendStateUsesGlDefaults) {
    BlendState blend;
    blend.preDraw();
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ZERO);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    blend.postDraw();
}

}  // namespace
