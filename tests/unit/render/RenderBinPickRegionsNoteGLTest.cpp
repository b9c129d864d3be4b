// A drawing bin handed a camera without pick regions draws nothing; it says so once per camera,
// at warning priority, and says nothing for a camera with regions or for the pick-only bin.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "render/RenderBin.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

// The first test compares this whole, priority included, with the captured lines; the silent tests
// look only for its tag and text, so a note at another priority would fail them too.
const LogLine kNote{LogCapture::kWarn, "RenderBin",
                    "camera has no pick regions: nothing is drawn; call setPickRegionSize"};

struct BinCase {
    const char* name;
    int kind;
};

// Only kinds that draw belong here: SilentWithRegions expects a rendered count of 1, which the
// pick-only bin never reaches.
const BinCase kDrawingBins[] = {
    {"ShaderState", RenderBin::SHADER_STATE},
    {"ParallaxTransparency", RenderBin::PARALLAX_TRANSPARENCY},
};

class PickRegionsNoteGLTest : public SceneGLTest, public testing::WithParamInterface<BinCase> {
protected:
    std::unique_ptr<RenderBin> bin() {
        return std::unique_ptr<RenderBin>(RenderBin::create(GetParam().kind, 0));
    }
};

TEST_P(PickRegionsNoteGLTest, OnceForEachCameraWithoutRegions) {
    auto b = bin();
    Shape3D& shape = shapeAt("s", 0, 0, -5);
    b->addShape3D(&shape);
    // Two cameras and three draws tell the possible rules apart: a note for each draw would give
    // three lines, a note for each bin one, and a note for each camera gives the two expected
    // below.
    Camera bare, other;
    bare.setRenderTarget(&target);
    other.setRenderTarget(&target);
    LogCapture log;
    b->draw(0, &bare);
    b->draw(0, &bare);
    EXPECT_EQ(b->getRenderedShapeCount(), 0);
    EXPECT_TRUE(journal.empty());
    b->draw(0, &other);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{kNote, kNote}));
}

TEST_P(PickRegionsNoteGLTest, SilentWithRegions) {
    auto b = bin();
    Shape3D& shape = shapeAt("s", 0, 0, -5);
    b->addShape3D(&shape);
    LogCapture log;
    b->draw(0, &camera);
    // The count shows that the bin really drew, so the silence checked next does not come from an
    // idle bin.
    EXPECT_EQ(b->getRenderedShapeCount(), 1);
    EXPECT_FALSE(log.contains(kNote.tag, kNote.text));
}

INSTANTIATE_TEST_SUITE_P(DrawingBins, PickRegionsNoteGLTest, testing::ValuesIn(kDrawingBins),
                         [](const testing::TestParamInfo<BinCase>& info) {
                             return std::string(info.param.name);
                         });

// Kept outside the parameterized suite, since PICK_ONLY is not among the drawing kinds.
TEST_F(SceneGLTest, PickOnlyBinTakesACameraWithoutRegionsSilently) {
    std::unique_ptr<RenderBin> b(RenderBin::create(RenderBin::PICK_ONLY, 0));
    b->addShape3D(&shapeAt("s", 0, 0, -5));
    Camera bare;
    LogCapture log;
    b->draw(0, &bare);
    EXPECT_FALSE(log.contains(kNote.tag, kNote.text));
}

}  // namespace
