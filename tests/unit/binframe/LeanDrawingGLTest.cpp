// Lean drawing over the bin benchmark's scene (forty cubes, eight programs, a live camera on a
// 64 x 64 on-screen target), frames framed as an app frames them (camera preDraw, the bins'
// drawPass, postDraw):
//  - a lean frame draws the pixels of a default one, the first lean frame and later ones, and
//    a frame after lean drawing is switched off again;
//  - its calls: one error read per bin draw, each program made current once, no array switched
//    off and no buffer unbound between draws, at most five calls a draw where consecutive
//    shapes share their program; after postDraw no array is enabled and no buffer bound;
//  - a GL error raised inside the bin's lean draw becomes a GLException under the bin's label
//    (the default draw names the step);
//  - an app that switches the position array off between two bins: a default frame draws
//    right, a lean one without invalidateGlState() loses the second bin's shapes, and with it
//    draws right again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mesh/InterleavedGeometryBuffers.h"
#include "render/RenderBin.h"
#include "support/BinScene.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/recorder/GlCallRecorder.h"

namespace {

constexpr int kShapes = 40;
constexpr int kSize = 64;

using Pixels = std::vector<unsigned char>;

class LeanDrawingGLTest : public testsupport::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        char pattern[] = "/tmp/lumenx-lean-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        cacheDir = pattern;
        scene = std::make_unique<benchsupport::BinScene>(testsupport::jniEnv(), kShapes, cacheDir);
        bin.reset(RenderBin::create(RenderBin::SHADER_STATE, 0));
        for (Shape3D* shape : scene->sortedShapes()) {
            // The benchmark's cubes are a fraction of a pixel; here they are a few pixels wide
            // and overlap, so that the pixels show every draw and the depth test.
            matrix4x4 world = *shape->getWorldTransform();
            for (int i = 0; i < 12; ++i) world.m[i] *= 60.0f;
            shape->setWorldTransform(world);
            bin->addShape3D(shape);
        }
    }
    void TearDown() override {
        bin.reset();
        scene.reset();
        rmdir(cacheDir.c_str());
        testsupport::takePendingException(testsupport::jniEnv());
    }

    RenderManager& renderManager() { return scene->renderManager(); }
    Camera& camera() { return scene->camera(); }

    // One frame with every bin given, in order; between is called between two bins.
    Pixels frame(std::initializer_list<RenderBin*> bins,
                 const std::function<void()>& between = nullptr) {
        camera().preDraw(nullptr);
        bool first = true;
        for (RenderBin* b : bins) {
            if (!first && between != nullptr) between();
            first = false;
            b->drawPass(0, &camera());
        }
        camera().postDraw(nullptr);
        Pixels pixels(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    Pixels frame() { return frame({bin.get()}); }

    // Pixels that are not the target's clear colour (0.5 grey).
    static int drawnPixels(const Pixels& pixels) {
        int drawn = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            drawn += pixels[i] != 128 || pixels[i + 1] != 128 || pixels[i + 2] != 128;
        }
        return drawn;
    }

    std::string cacheDir;
    std::unique_ptr<benchsupport::BinScene> scene;
    std::unique_ptr<RenderBin> bin;
};

TEST_F(LeanDrawingGLTest, LeanFramesDrawTheDefaultFramesPixels) {
    const Pixels reference = frame();
    ASSERT_GT(drawnPixels(reference), kSize * kSize / 8) << "the cubes cover part of the target";

    renderManager().setLeanDrawing(true);
    EXPECT_EQ(frame(), reference) << "first lean frame";
    EXPECT_EQ(frame(), reference) << "second lean frame, on the shadow of the first";
    renderManager().setLeanDrawing(false);
    EXPECT_EQ(frame(), reference) << "default frame after lean ones";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(testsupport::takePendingException(testsupport::jniEnv()), "");
}

size_t countNamed(const std::vector<testsupport::GlCall>& calls, const std::string& name) {
    size_t n = 0;
    for (const testsupport::GlCall& c : calls) n += c.name == name;
    return n;
}

TEST_F(LeanDrawingGLTest, LeanBinDrawSkipsWhatIsSetAndLeavesTheFrameClean) {
    renderManager().setLeanDrawing(true);
    frame();  // warm-up: the programs' first use
    camera().preDraw(nullptr);
    std::vector<testsupport::GlCall> calls;
    {
        testsupport::GlCallRecording recording;
        bin->drawPass(0, &camera());
        calls = recording.calls();
    }
    camera().postDraw(nullptr);

    EXPECT_EQ(countNamed(calls, "glDrawElements"), size_t(kShapes));
    EXPECT_EQ(countNamed(calls, "glGetError"), 1u);
    EXPECT_EQ(countNamed(calls, "glUseProgram"), size_t(benchsupport::BinScene::kPrograms));
    EXPECT_EQ(countNamed(calls, "glDisableVertexAttribArray"), 0u);
    // The position array is enabled once (the frame before switched it off at its end).
    EXPECT_EQ(countNamed(calls, "glEnableVertexAttribArray"), 1u);
    for (const testsupport::GlCall& c : calls) {
        if (c.name == "glBindBuffer") {
            EXPECT_NE(c.value, 0) << "a buffer unbound mid-frame";
        }
    }
    // Calls from after one draw up to and including the next, where no program changed.
    size_t since = 0, sharedDraws = 0, worst = 0;
    bool programChanged = true;
    for (const testsupport::GlCall& c : calls) {
        ++since;
        if (c.name == "glUseProgram") programChanged = true;
        if (c.name != "glDrawElements") continue;
        if (!programChanged) {
            ++sharedDraws;
            worst = std::max(worst, since);
        }
        since = 0;
        programChanged = false;
    }
    EXPECT_GT(sharedDraws, size_t(kShapes / 2));
    EXPECT_LE(worst, 5u);

    GLint maxAttributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    for (GLint i = 0; i < maxAttributes; ++i) {
        GLint enabled = GL_TRUE;
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, GL_FALSE) << "array " << i << " after postDraw";
    }
    GLint arrayBuffer = -1, elementBuffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_EQ(elementBuffer, 0);
}

// One shape's mesh draws with a mode GL refuses (GL_INVALID_ENUM from glDrawElements).
TEST_F(LeanDrawingGLTest, GlErrorInsideALeanBinDrawIsThrownUnderTheBinsLabel) {
    InterleavedGeometryBuffers refused;
    std::vector<float> vertices(8 * 12, 0.0f);
    static const GLushort kIndices[3] = {0, 1, 2};
    void** strips = static_cast<void**>(std::malloc(sizeof(void*)));
    int* counts = static_cast<int*>(std::malloc(sizeof(int)));
    strips[0] = const_cast<GLushort*>(kIndices);
    counts[0] = 3;
    refused.setInterleavedIndexedBuffer(0x7fff, vertices.data(), 8, strips, 1, counts,
                                        GL_UNSIGNED_SHORT);
    refused.setLive(true);
    Shape3D* shape = scene->sortedShapes()[kShapes / 2];
    GeometryBuffers* own = shape->getGeometryBuffer();
    shape->setGeometryBuffer(&refused);
    JNIEnv* env = testsupport::jniEnv();

    const struct {
        const char* name;
        bool lean;
        const char* label;
    } kCases[] = {
        {"default", false, "DrawElements"},
        {"lean", true, "RenderBinShaderState::draw"},
    };
    for (const auto& c : kCases) {
        renderManager().setLeanDrawing(c.lean);
        camera().preDraw(nullptr);
        bin->drawPass(0, &camera());
        EXPECT_EQ(testsupport::takePendingException(env),
                  std::string("com.veltrano.lumenx.GLException: GL_ERROR ") + c.label +
                      " GL_INVALID_ENUM\n\n")
            << c.name;
        camera().postDraw(nullptr);
        EXPECT_EQ(testsupport::takePendingException(env), "") << c.name << " postDraw";
    }
    shape->setGeometryBuffer(own);
    refused.setLive(false);
}

void appSwitchesThePositionArrayOff() {
    glDisableVertexAttribArray(0);
}

TEST_F(LeanDrawingGLTest, AppCallBetweenBinsNeedsInvalidateGlState) {
    // Two bins of half the shapes each; the app's call comes between them.
    std::unique_ptr<RenderBin> first(RenderBin::create(RenderBin::SHADER_STATE, 0));
    std::unique_ptr<RenderBin> second(RenderBin::create(RenderBin::SHADER_STATE, 0));
    const std::vector<Shape3D*>& shapes = scene->sortedShapes();
    for (int i = 0; i < kShapes; ++i) (i < kShapes / 2 ? first : second)->addShape3D(shapes[i]);
    GLint position = glGetAttribLocation(
        static_cast<ShaderState*>(shapes[0]->getState(STATE_SHADER, 0))->getProgram(),
        "a_Position");
    ASSERT_EQ(position, 0) << "the app's call below switches location 0 off";

    const Pixels both = frame({first.get(), second.get()});
    const Pixels firstOnly = frame({first.get()});
    ASSERT_NE(both, firstOnly) << "the second bin must show";
    EXPECT_EQ(frame({first.get(), second.get()}, appSwitchesThePositionArrayOff), both)
        << "default drawing enables the array for every draw";

    renderManager().setLeanDrawing(true);
    EXPECT_EQ(frame({first.get(), second.get()}, appSwitchesThePositionArrayOff), firstOnly)
        << "lean drawing trusts the array it left enabled: the second bin draws nothing";
    EXPECT_EQ(frame({first.get(), second.get()},
                    [&] {
                        appSwitchesThePositionArrayOff();
                        renderManager().invalidateGlState();
                    }),
              both);
}

}  // namespace
