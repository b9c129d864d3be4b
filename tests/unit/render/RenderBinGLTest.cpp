// The three render bins over real shapes and a real camera with pick regions: what is drawn, in
// which order, what is counted, and which region masks are refreshed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>

#include "RecordingState.h"
#include "SceneFixture.h"
#include "render/RenderBin.h"
#include "render/RenderState.h"

namespace {

class RenderBinGLTest : public SceneGLTest {
protected:
    std::unique_ptr<RenderBin> bin(int kind, int pass = 0) {
        return std::unique_ptr<RenderBin>(RenderBin::create(kind, pass));
    }
    // Only the draws of the journal, in order.
    std::vector<std::string> draws() const {
        std::vector<std::string> result;
        for (const std::string& line : journal) {
            if (line.find(".draw") != std::string::npos) result.push_back(line);
        }
        return result;
    }
    Shape3D& withShader(Shape3D& shape, State* shader, int pass = 0) {
        shape.setState(shader, STATE_SHADER, pass);
        return shape;
    }
    RecordingState shaderA{"A", &journal};
    RecordingState shaderB{"B", &journal};
};

TEST_F(RenderBinGLTest, UnknownKindCreatesNothing) {
    EXPECT_EQ(RenderBin::create(3, 0), nullptr);
    EXPECT_EQ(RenderBin::create(-1, 0), nullptr);
}

TEST_F(RenderBinGLTest, EmptyBinsDrawNothing) {
    for (int kind : {0, 1, 2}) {
        auto b = bin(kind);
        b->draw(0, &camera);
        EXPECT_EQ(b->getRenderedShapeCount(), 0) << kind;
        EXPECT_EQ(b->getTotalShapeCount(), 0) << kind;
    }
}

TEST_F(RenderBinGLTest, PickOnlyRefreshesEveryMaskAndDrawsNothing) {
    auto b = bin(RenderBin::PICK_ONLY);
    Shape3D& hidden = shapeAt("hidden", 0, 0, -5);
    hidden.setVisible(false);
    Shape3D& shown = shapeAt("shown", 0, 0, -5);
    withShader(shown, &shaderA);
    b->addShape3D(&hidden);
    b->addShape3D(&shown);
    b->draw(0, &camera);
    EXPECT_EQ(hidden.getRegionMask(), 1);
    EXPECT_EQ(shown.getRegionMask(), 1);
    EXPECT_EQ(b->getRenderedShapeCount(), 0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(RenderBinGLTest, ShaderStateBinGroupsByTheCreationPass) {
    auto b = bin(RenderBin::SHADER_STATE, 0);
    // Grouping keys come from pass 0; the shapes are drawn with pass 1's states.
    Shape3D* order[4] = {&shapeAt("s1", 0, 0, -5), &shapeAt("s2", 0, 0, -5),
                         &shapeAt("s3", 0, 0, -5), &shapeAt("s4", 0, 0, -5)};
    RecordingState* keys[4] = {&shaderA, &shaderB, &shaderA, &shaderB};
    for (int i = 0; i < 4; ++i) {
        withShader(*order[i], keys[i], 0);
        withShader(*order[i], &shaderA, 1);
        b->addShape3D(order[i]);
    }
    b->draw(1, &camera);
    EXPECT_EQ(b->getRenderedShapeCount(), 4);
    // A was made before B.
    const std::vector<std::string> expected = {"s1.draw1", "s3.draw1", "s2.draw1", "s4.draw1"};
    EXPECT_EQ(draws(), expected);
    // The same order on the next frame.
    journal.clear();
    b->draw(1, &camera);
    EXPECT_EQ(draws(), expected);
}

TEST_F(RenderBinGLTest, ShaderStateBinSkipsHiddenAndCulledShapes) {
    auto b = bin(RenderBin::SHADER_STATE);
    Shape3D& hidden = withShader(shapeAt("hidden", 0, 0, -5), &shaderA);
    hidden.setVisible(false);
    Shape3D& behind = withShader(shapeAt("behind", 0, 0, 50), &shaderA);
    Shape3D& shown = withShader(shapeAt("shown", 0, 0, -5), &shaderA);
    for (Shape3D* s : {&hidden, &behind, &shown}) b->addShape3D(s);
    b->draw(0, &camera);
    EXPECT_EQ(draws(), std::vector<std::string>{"shown.draw0"});
    EXPECT_EQ(b->getRenderedShapeCount(), 1);
    EXPECT_EQ(hidden.getRegionMask(), 1);  // tested all the same
}

TEST_F(RenderBinGLTest, ParallaxDrawsFarToNearWithTheRenderOffset) {
    auto b = bin(RenderBin::PARALLAX_TRANSPARENCY);
    RenderState nearOffset, farOffset;
    nearOffset.setRenderOffset(0.0f);
    farOffset.setRenderOffset(0.5f);
    Shape3D& near = withShader(shapeAt("near", 0, 0, -5), &shaderA);
    Shape3D& biased = withShader(shapeAt("biased", 0, 0, -5), &shaderA);
    Shape3D& far = withShader(shapeAt("far", 0, 0, -9), &shaderA);
    near.setState(&nearOffset, STATE_RENDER, 0);
    biased.setState(&farOffset, STATE_RENDER, 0);
    Shape3D& hidden = withShader(shapeAt("hidden", 0, 0, -7), &shaderA);
    hidden.setVisible(false);
    for (Shape3D* s : {&near, &biased, &hidden, &far}) b->addShape3D(s);
    b->draw(0, &camera);
    EXPECT_EQ(draws(), (std::vector<std::string>{"far.draw0", "biased.draw0", "near.draw0"}));
    EXPECT_EQ(b->getRenderedShapeCount(), 3);
    EXPECT_EQ(hidden.getRegionMask(), 0);  // not tested
}

// Distances are measured from the eye: with the camera moved to z = 5, the shape at z = -4 is
// the farther one (9 against 5), although it is nearer to the view transform's translation.
TEST_F(RenderBinGLTest, ParallaxMeasuresFromTheEyeOfAMovedCamera) {
    Transform3D placement = Transform3D::neutral();
    placement.translation[2] = 5.0f;
    placement.flags = Transform3D::TRANSLATION;
    camera.setLocalTransform(placement);
    camera.computeTransform(false);
    auto b = bin(RenderBin::PARALLAX_TRANSPARENCY);
    Shape3D& atOrigin = withShader(shapeAt("atOrigin", 0, 0, 0), &shaderA);
    Shape3D& behind = withShader(shapeAt("behind", 0, 0, -4), &shaderA);
    b->addShape3D(&atOrigin);
    b->addShape3D(&behind);
    b->draw(0, &camera);
    EXPECT_EQ(draws(), (std::vector<std::string>{"behind.draw0", "atOrigin.draw0"}));
}

TEST_F(RenderBinGLTest, DuplicatesAreDrawnTwiceAndRemovedOneAtATime) {
    auto b = bin(RenderBin::SHADER_STATE);
    Shape3D& s = withShader(shapeAt("s", 0, 0, -5), &shaderA);
    Shape3D& stranger = shapeAt("stranger", 0, 0, -5);
    b->addShape3D(&s);
    b->addShape3D(&s);
    b->removeShape3D(&stranger);
    EXPECT_EQ(b->getTotalShapeCount(), 2);
    b->draw(0, &camera);
    EXPECT_EQ(draws(), (std::vector<std::string>{"s.draw0", "s.draw0"}));
    b->removeShape3D(&s);
    EXPECT_EQ(b->getTotalShapeCount(), 1);
    b->clear();
    EXPECT_EQ(b->getTotalShapeCount(), 0);
}

TEST_F(RenderBinGLTest, CameraWithoutPickRegionsDrawsNothingUntested) {
    Camera bare;
    bare.setFrustum(1.0f, 100.0f, 1.5707964f);
    for (int kind : {RenderBin::PARALLAX_TRANSPARENCY, RenderBin::SHADER_STATE}) {
        auto b = bin(kind);
        Shape3D& s = withShader(shapeAt("s", 0, 0, -5), &shaderA);
        b->addShape3D(&s);
        b->draw(0, &bare);
        EXPECT_EQ(b->getRenderedShapeCount(), 0) << kind;
    }
    EXPECT_TRUE(draws().empty());
}

TEST_F(RenderBinGLTest, ShapeWithoutStatesForThePassStillCounts) {
    auto b = bin(RenderBin::SHADER_STATE);
    Shape3D& s = withShader(shapeAt("s", 0, 0, -5), &shaderA, 0);
    b->addShape3D(&s);
    b->draw(2, &camera);
    EXPECT_EQ(b->getRenderedShapeCount(), 1);
    EXPECT_TRUE(draws().empty());
}

// A shape destroyed while bins hold it leaves all of them, every entry; the next draw sorts and
// draws only the living (the sanitizer build sees any read of the freed shape). A bin destroyed
// first is no longer among those a dying shape visits.
TEST_F(RenderBinGLTest, DestroyedShapeLeavesEveryBin) {
    for (int kind : {0, 1, 2}) {
        auto b = bin(kind);
        auto other = bin(kind);
        auto gone = bin(kind);
        Shape3D& doomed = withShader(shapeAt("doomed", 0, 0, -5), &shaderA);
        Shape3D& kept = withShader(shapeAt("kept", 0, 0, -6), &shaderB);
        b->addShape3D(&doomed);
        b->addShape3D(&kept);
        b->addShape3D(&doomed);
        other->addShape3D(&doomed);
        gone->addShape3D(&doomed);
        gone.reset();
        shapes.erase(shapes.end() - 2);  // frees doomed
        EXPECT_EQ(b->getTotalShapeCount(), 1) << kind;
        EXPECT_EQ(other->getTotalShapeCount(), 0) << kind;
        journal.clear();
        b->draw(0, &camera);
        const std::vector<std::string> expected = kind == RenderBin::PICK_ONLY
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"kept.draw0"};
        EXPECT_EQ(draws(), expected) << kind;
        EXPECT_EQ(kept.getRegionMask(), 1) << kind;
    }
}

// Entries taken out by remove and clear are reused by later adds (a bin refilled every frame
// allocates nothing): a reused entry leaves with the shape added since, and a shape listed only
// before the clear reaches no entry when it dies (the sanitizer build sees a stale one).
TEST_F(RenderBinGLTest, ReusedEntriesLeaveWithTheShapeAddedSinceOnly) {
    auto b = bin(RenderBin::SHADER_STATE);
    Shape3D& before = withShader(shapeAt("before", 0, 0, -5), &shaderA);
    Shape3D& after = withShader(shapeAt("after", 0, 0, -6), &shaderB);
    b->addShape3D(&before);
    b->addShape3D(&after);
    b->addShape3D(&before);
    b->removeShape3D(&before);
    b->clear();
    b->addShape3D(&after);
    b->addShape3D(&after);
    shapes.erase(shapes.end() - 2);  // frees before
    EXPECT_EQ(b->getTotalShapeCount(), 2);
    journal.clear();
    b->draw(0, &camera);
    EXPECT_EQ(draws(), (std::vector<std::string>{"after.draw0", "after.draw0"}));
    shapes.pop_back();  // frees after
    EXPECT_EQ(b->getTotalShapeCount(), 0);
    Shape3D& later = withShader(shapeAt("later", 0, 0, -5), &shaderA);
    b->addShape3D(&later);
    journal.clear();
    b->draw(0, &camera);
    EXPECT_EQ(draws(), (std::vector<std::string>{"later.draw0"}));
}

// Beyond a handful of shapes the bin sorts by merging runs; the order must still be exactly the
// stable one: by the shader states' creation, equal states in the order the list had after the
// previous frame, with every shape's state read afresh at each draw.
TEST_F(RenderBinGLTest, ShaderStateBinKeepsTheStableOrderAcrossFramesAndStateChanges) {
    const struct {
        const char* name;
        int shapes;
        int states;
    } kCases[] = {
        {"OneShape", 1, 1},
        {"SeventeenShapesTwoStates", 17, 2},
        {"HundredShapesSevenStates", 100, 7},
        {"ThousandShapesOneState", 1000, 1},
        {"ThousandShapesNineStates", 1000, 9},
    };
    std::mt19937 random(11);
    for (const auto& c : kCases) {
        std::vector<std::unique_ptr<RecordingState>> states;
        for (int k = 0; k < c.states; ++k) {
            states.push_back(std::make_unique<RecordingState>("st" + std::to_string(k), &journal));
        }
        std::vector<Shape3D*> list;
        std::map<Shape3D*, std::string> names;
        for (int i = 0; i < c.shapes; ++i) {
            const std::string name = std::string(c.name) + "." + std::to_string(i);
            Shape3D& s = withShader(shapeAt(name, 0, 0, -5), states[random() % c.states].get());
            list.push_back(&s);
            names[&s] = name;
        }
        std::shuffle(list.begin(), list.end(), random);
        auto b = bin(RenderBin::SHADER_STATE);
        for (Shape3D* s : list) b->addShape3D(s);

        auto expectStableOrder = [&](const char* frame) {
            std::stable_sort(list.begin(), list.end(), [](Shape3D* x, Shape3D* y) {
                return static_cast<RecordingState*>(x->getState(STATE_SHADER, 0))
                           ->creationSequence() <
                       static_cast<RecordingState*>(y->getState(STATE_SHADER, 0))
                           ->creationSequence();
            });
            std::vector<std::string> expected;
            for (Shape3D* s : list) expected.push_back(names[s] + ".draw0");
            journal.clear();
            b->draw(0, &camera);
            EXPECT_EQ(draws(), expected) << c.name << " " << frame;
        };
        expectStableOrder("first frame");
        expectStableOrder("second frame");
        // A third of the shapes change their shader state between frames.
        for (Shape3D* s : list) {
            if (random() % 3 == 0) s->setState(states[random() % c.states].get(), STATE_SHADER, 0);
        }
        expectStableOrder("after state changes");
        b.reset();
        for (auto& state : states) renderManager->clearState(state.get());
        shapes.clear();
        geometries.clear();
    }
}

}  // namespace
