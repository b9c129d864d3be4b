// The bin benchmark compares the shader-state bin's frame with a hand-written loop; the
// comparison means something only if both issue the same GL calls. Here both frames are
// recorded, after one warm-up frame each, for every way the benchmark fills the bin, and the
// traces are compared call by call, arguments included.
//
// The shared recorder notes draws, attribute and matrix calls; the binding recorder adds the
// program, buffer-binding and error-read calls, which the hand loop must issue exactly as the
// library.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "render/RenderBin.h"
#include "support/BinScene.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/recorder/GlCallRecorder.h"

namespace {

std::string describe(const testsupport::GlCall& c) {
    return c.name + " mode=" + std::to_string(c.mode) + " count=" + std::to_string(c.count) +
           " type=" + std::to_string(c.type) + " offset=" + std::to_string(c.offset) +
           " elements=" + std::to_string(c.elementBuffer) + " index=" + std::to_string(c.index) +
           " size=" + std::to_string(c.size) + " stride=" + std::to_string(c.stride) +
           " location=" + std::to_string(c.location) + " value=" + std::to_string(c.value);
}

template <class Frame>
std::vector<std::string> trace(Frame frame) {
    testsupport::GlCallRecording recording;
    frame();
    std::vector<std::string> lines;
    for (const testsupport::GlCall& c : recording.calls()) lines.push_back(describe(c));
    return lines;
}

size_t countOf(const std::vector<std::string>& lines, const std::string& name) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.rfind(name + " ", 0) == 0;
    return n;
}

enum Insertion { SORTED, SHUFFLED, REFILLED };

const struct {
    const char* name;
    Insertion insertion;
} kFills[] = {
    {"SortedInsertion", SORTED},
    {"ShuffledInsertion", SHUFFLED},
    {"RefilledShuffledBeforeTheFrame", REFILLED},
};

class BinFrameTraceGLTest : public testsupport::GlTest,
                            public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        GlTest::SetUp();
        char pattern[] = "/tmp/lumenx-binframe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        cacheDir = pattern;
    }
    void TearDown() override { rmdir(cacheDir.c_str()); }
    std::string cacheDir;
};

TEST_P(BinFrameTraceGLTest, HandLoopIssuesTheBinsCallsInTheBinsOrder) {
    constexpr int kShapes = 40;
    const Insertion insertion = kFills[GetParam()].insertion;
    auto scene = std::make_unique<benchsupport::BinScene>(testsupport::jniEnv(), kShapes, cacheDir);
    std::unique_ptr<RenderBin> bin(RenderBin::create(RenderBin::SHADER_STATE, 0));
    auto fill = [&](const std::vector<Shape3D*>& shapes) {
        bin->clear();
        for (Shape3D* shape : shapes) bin->addShape3D(shape);
    };
    fill(insertion == SORTED ? scene->sortedShapes() : scene->shuffledShapes());
    bin->draw(0, &scene->camera());
    scene->drawHandLoop();

    const std::vector<std::string> library = trace([&] {
        if (insertion == REFILLED) fill(scene->shuffledShapes());
        bin->draw(0, &scene->camera());
    });
    const std::vector<std::string> hand = trace([&] { scene->drawHandLoop(); });

    EXPECT_EQ(bin->getRenderedShapeCount(), kShapes);
    EXPECT_EQ(countOf(library, "glDrawElements"), size_t(kShapes));
    // Grouped by program: each of the eight is made current once per frame.
    EXPECT_EQ(countOf(library, "glUseProgram"), size_t(benchsupport::BinScene::kPrograms));
    ASSERT_EQ(library.size(), hand.size());
    for (size_t i = 0; i < library.size(); ++i) ASSERT_EQ(library[i], hand[i]) << "call " << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    scene.reset();
    testsupport::takePendingException(testsupport::jniEnv());
}

INSTANTIATE_TEST_SUITE_P(Fills, BinFrameTraceGLTest, ::testing::Range(size_t(0), std::size(kFills)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(kFills[info.param].name);
                         });

}  // namespace
