// A frame through the camera on Mesa's GL ES context:
//  - mono and stereo passes: viewport, scissor box and scissor test read back from GL, and the
//    view-projection of each eye's pass;
//  - the on-screen target's preDraw: clear colour read back with glReadPixels (the default
//    grey and a set colour), after a render state that masked colour writes (withdrawn through
//    the render manager), and the depth clear shown by a draw that only passes against it;
//  - what a camera without a target, a target without a camera and a camera that is not live
//    do: their log lines and the GL state they leave.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "CameraRig.h"
#include "render/RenderManager.h"
#include "render/RenderState.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "support/RenderManagerTest.h"
#include "unit/math/MathTestUtil.h"

namespace {

using cameratest::Rig;
using testsupport::LogCapture;
using testsupport::LogLine;

using Box = std::array<GLint, 4>;
using Rgba = std::array<int, 4>;

Box box(GLenum name) {
    Box b{-1, -1, -1, -1};
    glGetIntegerv(name, b.data());
    return b;
}

Rgba pixelAt(int x, int y) {
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

// A colour channel as the 8-bit framebuffer stores it.
int unorm8(float c) {
    return static_cast<int>(c * 255.0f + 0.5f);
}

class CameraFrameGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        glViewport(0, 0, sContext->width(), sContext->height());
        glDisable(GL_SCISSOR_TEST);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        RenderManagerGLTest::TearDown();
        glDisable(GL_SCISSOR_TEST);
    }
    // Clears to a colour no test expects, so that a clear that did not happen shows.
    static void fillWithMarker() {
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

// ---------------------------------------------------------------- passes

TEST_F(CameraFrameGLTest, MonoPassSetsTheViewportAndLeavesTheScissorAlone) {
    Rig rig(48, 40);
    rig.camera.setLive(true, renderManager.get());
    glScissor(5, 6, 7, 8);

    rig.camera.preDraw(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    rig.camera.setActiveCameraPass(0);
    EXPECT_EQ(box(GL_VIEWPORT), (Box{0, 0, 48, 40}));
    EXPECT_EQ(box(GL_SCISSOR_BOX), (Box{5, 6, 7, 8}));
    rig.camera.postDraw(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(CameraFrameGLTest, StereoPassesDrawSideBySideWithTheirOwnEye) {
    // The target's size is one eye's half of the 64 x 64 surface.
    Rig rig(32, 64);
    rig.camera.setLive(true, renderManager.get());
    rig.camera.setStereoscopicRendering(true, 0, 0, true);
    matrix4x4 left, right;
    rig.camera.setViewProjectionMatrix(0, left);
    rig.camera.setViewProjectionMatrix(1, right);
    ASSERT_NE(left.m[8], right.m[8]);

    rig.camera.preDraw(nullptr);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

    rig.camera.setActiveCameraPass(0);
    EXPECT_EQ(box(GL_VIEWPORT), (Box{0, 0, 32, 64}));
    EXPECT_EQ(box(GL_SCISSOR_BOX), (Box{0, 0, 32, 64}));
    EXPECT_TRUE(mathtest::near16(*rig.camera.getViewProjectionMatrix(), left, 0.0f));

    rig.camera.setActiveCameraPass(1);
    EXPECT_EQ(box(GL_VIEWPORT), (Box{32, 0, 32, 64}));
    EXPECT_EQ(box(GL_SCISSOR_BOX), (Box{32, 0, 32, 64}));
    EXPECT_TRUE(mathtest::near16(*rig.camera.getViewProjectionMatrix(), right, 0.0f));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

    rig.camera.postDraw(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// ---------------------------------------------------------------- clear

TEST_F(CameraFrameGLTest, NewTargetClearsToGrey) {
    Rig rig(64, 64);
    rig.camera.setLive(true, renderManager.get());
    fillWithMarker();
    rig.camera.preDraw(nullptr);
    // 0.5 * 255 = 127.5 sits exactly between two codes; GL may store either.
    const Rgba p = pixelAt(10, 50);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(p[i], 127) << "channel " << i;
        EXPECT_LE(p[i], 128) << "channel " << i;
    }
    EXPECT_EQ(p[3], 255);
}

TEST_F(CameraFrameGLTest, PreDrawWithdrawsAMaskingRenderStateBeforeClearing) {
    Rig rig(64, 64);
    rig.camera.setLive(true, renderManager.get());
    rig.target.setClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    // The last shape of the previous frame switched every colour write off.
    RenderState masking;
    masking.setColorMask(0, 0, 0, 0);
    State* states[STATE_COUNT] = {};
    states[STATE_RENDER] = &masking;
    renderManager->setStates(states, nullptr);
    fillWithMarker();

    rig.camera.preDraw(nullptr);

    EXPECT_EQ(renderManager->currentState(STATE_RENDER), nullptr);
    GLboolean mask[4] = {0, 0, 0, 0};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    // 0.2, 0.4, 0.6 and 1 are exact multiples of 1/255: 51, 102, 153, 255.
    EXPECT_EQ(pixelAt(32, 32), (Rgba{unorm8(0.2f), unorm8(0.4f), unorm8(0.6f), unorm8(1.0f)}));
}

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

TEST_F(CameraFrameGLTest, PreDrawClearsDepthToOne) {
    Rig rig(64, 64);
    rig.camera.setLive(true, renderManager.get());
    rig.target.setClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    // Depth left at 0 everywhere by an earlier frame; the baseline clear depth is 1 again.
    glClearDepthf(0.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(1.0f);

    rig.camera.preDraw(nullptr);
    rig.camera.setActiveCameraPass(0);

    // A full-screen quad at ndc z 0.5, window depth 0.75: under GL_LEQUAL it passes only
    // against a depth buffer cleared to 1, and paints red.
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER,
                              "attribute vec2 a_position;\n"
                              "void main() { gl_Position = vec4(a_position, 0.5, 1.0); }\n");
    const GLuint fs = compile(GL_FRAGMENT_SHADER,
                              "precision mediump float;\n"
                              "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);
    glUseProgram(program);
    // Counter-clockwise, so that the baseline back-face culling keeps it.
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);

    EXPECT_EQ(pixelAt(20, 40), (Rgba{255, 0, 0, 255}));
}

// ---------------------------------------------------------------- missing links

struct WithoutTargetCase {
    const char* name;
    void (*call)(Camera&, RenderManager*);
    const char* line;
};

const WithoutTargetCase kWithoutTarget[] = {
    {"SetLive", [](Camera& c, RenderManager* rm) { c.setLive(true, rm); },
     "setLive without a render target: ignored"},
    {"PreDraw", [](Camera& c, RenderManager*) { c.preDraw(nullptr); },
     "preDraw without a render target: ignored"},
    {"PostDraw", [](Camera& c, RenderManager*) { c.postDraw(nullptr); },
     "postDraw without a render target: ignored"},
    {"SetActiveCameraPass", [](Camera& c, RenderManager*) { c.setActiveCameraPass(1); },
     "setActiveCameraPass without a render target: ignored"},
};

class CameraWithoutTargetGLTest : public CameraFrameGLTest,
                                  public ::testing::WithParamInterface<WithoutTargetCase> {};

TEST_P(CameraWithoutTargetGLTest, LogsAndLeavesGlAlone) {
    const WithoutTargetCase& c = GetParam();
    Camera camera;
    camera.setStereoscopicRendering(true, 0, 0, true);
    glViewport(1, 2, 3, 4);
    fillWithMarker();
    LogCapture log;

    c.call(camera, renderManager.get());

    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "Camera", c.line}}));
    EXPECT_EQ(box(GL_VIEWPORT), (Box{1, 2, 3, 4}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(pixelAt(32, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(camera.getRenderManager(), nullptr);
    EXPECT_EQ(camera.getActiveCameraPass(), 0);
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraWithoutTargetGLTest, ::testing::ValuesIn(kWithoutTarget),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraFrameGLTest, TargetWithoutCameraDoesNotStartAFrame) {
    Es2ActivityNativeRenderTarget target;
    target.setClearColor(1, 0, 0, 1);
    fillWithMarker();
    LogCapture log;
    target.preDraw();
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{LogCapture::kError, "Es2ActivityNativeRenderTarget",
                                     "preDraw without a camera: frame not started"}}));
    EXPECT_EQ(pixelAt(32, 32), (Rgba{0, 255, 0, 255}));
}

TEST_F(CameraFrameGLTest, CameraThatIsNotLiveStillClearsButCannotWithdraw) {
    Rig rig(64, 64);
    rig.target.setClearColor(1, 0, 0, 1);
    fillWithMarker();
    LogCapture log;
    rig.camera.preDraw(nullptr);
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{
                  {LogCapture::kError, "Es2ActivityNativeRenderTarget",
                   "preDraw with a camera that is not live: render state not withdrawn"}}));
    EXPECT_EQ(pixelAt(32, 32), (Rgba{255, 0, 0, 255}));
}

}  // namespace
