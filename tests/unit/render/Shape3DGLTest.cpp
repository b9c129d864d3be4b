// Shape3D on real GL with a real camera:
//  - drawing applies the pass's states through the render manager and then the geometry; a
//    pass without states logs and draws nothing; shared states are not re-applied;
//  - the pass arrays: setState into an empty pass, setStates with count 0 (through the natives);
//    a slot changed through either native between two frames reorders a shader-state bin;
//  - world bound, max scale and bound refresh after a geometry change;
//  - frustum masks, ray hit tests and projection, with and without pick regions or target.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "RecordingState.h"
#include "SceneFixture.h"
#include "bridge/Handle.h"
#include "render/RenderBin.h"
#include "support/LogCapture.h"

extern "C" {
JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_setStatesImpl(
    JNIEnv*, jobject, jlong, jlongArray, jint, jint);
JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_setStateImpl(
    JNIEnv*, jobject, jlong, jlong, jint, jint);
}

using testsupport::LogCapture;

namespace {

class Shape3DGLTest : public SceneGLTest {
protected:
    void setStatesThroughJni(Shape3D& shape, std::vector<State*> states, int count, int pass) {
        jlongArray array = env->NewLongArray(static_cast<jsize>(states.size()));
        std::vector<jlong> handles;
        for (State* s : states) handles.push_back(toHandle(s));
        env->SetLongArrayRegion(array, 0, static_cast<jsize>(handles.size()), handles.data());
        Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_setStatesImpl(
            env, nullptr, toHandle(&shape), array, count, pass);
        env->DeleteLocalRef(array);
    }
    RecordingState shader{"shader", &journal};
    RecordingState material{"material", &journal};
};

TEST_F(Shape3DGLTest, SharedStatesAreAppliedOnceAndGeometryDrawsEachTime) {
    Shape3D& a = shapeAt("a", 0, 0, -5);
    Shape3D& b = shapeAt("b", 0, 0, -6);
    for (Shape3D* s : {&a, &b}) {
        s->setState(&shader, STATE_SHADER, 0);
        s->setState(&material, STATE_MATERIAL, 0);
    }
    a.draw(0, &camera);
    b.draw(0, &camera);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"shader.pre", "material.pre", "a.draw0", "b.draw0"}));
    EXPECT_EQ(a.getCurrentCamera(), nullptr);
}

TEST_F(Shape3DGLTest, PassWithoutStatesLogsAndDrawsNothing) {
    Shape3D& a = shapeAt("a", 0, 0, -5);
    setStatesThroughJni(a, {&shader}, 1, 0);
    setStatesThroughJni(a, {}, 0, 0);
    LogCapture log;
    a.draw(0, &camera);
    EXPECT_EQ(log.lines(), (std::vector<testsupport::LogLine>{{LogCapture::kError, "Shape3D::draw",
                                                               "Shape has no states for pass 0"}}));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(a.getCurrentCamera(), &camera);
}

TEST_F(Shape3DGLTest, PassArraysAreCreatedOnDemand) {
    Shape3D& a = shapeAt("a", 0, 0, -5);
    a.setState(nullptr, STATE_SHADER, 3);
    EXPECT_EQ(a.getStates(3), nullptr);
    a.setState(&material, STATE_MATERIAL, 3);
    ASSERT_NE(a.getStates(3), nullptr);
    for (int slot = 0; slot < STATE_COUNT; ++slot) {
        EXPECT_EQ(a.getStates(3)[slot], slot == STATE_MATERIAL ? &material : nullptr);
    }
    // Slots from count on keep what they held.
    setStatesThroughJni(a, {&shader, &shader}, 1, 3);
    EXPECT_EQ(a.getState(STATE_TEXTURE0, 3), &shader);
    EXPECT_EQ(a.getState(STATE_TEXTURE1, 3), nullptr);
    EXPECT_EQ(a.getState(STATE_MATERIAL, 3), &material);
    // Out-of-range passes and slots are refused, not written.
    LogCapture log;
    a.setState(&material, 10, 0);
    a.setState(&material, 0, 8);
    EXPECT_EQ(a.getStates(0), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(Shape3DGLTest, MaxScaleIsTheLargestAbsoluteWorldScale) {
    Shape3D& a = shapeAt("a", 0, 0, -5);
    Transform3D local = Transform3D::neutral();
    local.scale[0] = 1;
    local.scale[1] = -3;
    local.scale[2] = 2;
    local.flags = Transform3D::SCALE;
    a.setLocalTransform(local);
    a.computeTransform(false);
    EXPECT_EQ(a.getMaxScale(), 3.0f);
    EXPECT_EQ(a.getWorldBound().getRadius(), 3.0f);
}

TEST_F(Shape3DGLTest, NewGeometryRecomputesTheWorldBound) {
    Shape3D& a = shapeAt("a", 0, 0, -5);
    EXPECT_EQ(a.getWorldBound().getPosition().z, -5.0f);
    JournalGeometry other("other", &journal, Sphere(vector3{1, 0, 0}, 2.0f));
    a.setGeometryBuffer(&other);
    const Sphere& bound = a.getWorldBound();
    EXPECT_EQ(bound.getPosition().x, 1.0f);
    EXPECT_EQ(bound.getPosition().z, -5.0f);
    EXPECT_EQ(bound.getRadius(), 2.0f);
}

// The geometry's bound changed in place (new vertex data in the same geometry): the next use
// carries the new bound into world space, whichever part changed, a NaN radius included.
TEST_F(Shape3DGLTest, GeometryBoundChangedInPlaceIsCarriedIntoTheWorldBound) {
    const float nan = std::nanf("");
    const struct {
        const char* name;
        vector3 centre;
        float radius;
    } kChanges[] = {
        // Each step changes one part of the previous bound.
        {"RadiusGrows", {0, 0, 0}, 2.0f},     {"CentreMovesInX", {1, 0, 0}, 2.0f},
        {"CentreMovesInY", {1, 1, 0}, 2.0f},  {"CentreMovesInZ", {1, 1, 1}, 2.0f},
        {"RadiusBecomesNaN", {1, 1, 1}, nan}, {"RadiusBackFromNaN", {1, 1, 1}, 1.0f},
    };
    Shape3D& a = shapeAt("a", 0, 0, -5);
    JournalGeometry& geometry = *geometries.back();
    EXPECT_EQ(a.getWorldBound().getRadius(), 1.0f);
    for (const auto& c : kChanges) {
        geometry.bound().setPosition(c.centre);
        geometry.bound().setRadius(c.radius);
        const Sphere& world = a.getWorldBound();
        if (std::isnan(c.radius)) {
            EXPECT_TRUE(std::isnan(world.getRadius())) << c.name;
        } else {
            EXPECT_EQ(world.getRadius(), c.radius) << c.name;
        }
        EXPECT_EQ(world.getPosition().x, c.centre.x) << c.name;
        EXPECT_EQ(world.getPosition().y, c.centre.y) << c.name;
        EXPECT_EQ(world.getPosition().z, c.centre.z - 5.0f) << c.name;
    }
}

TEST_F(Shape3DGLTest, FrustumMaskNeedsPickRegions) {
    Shape3D& inside = shapeAt("in", 0, 0, -5);
    Shape3D& behind = shapeAt("behind", 0, 0, 50);
    EXPECT_EQ(inside.inFrustum(&camera), 1);
    EXPECT_EQ(behind.inFrustum(&camera), 0);

    Camera bare;
    Shape3D& untested = shapeAt("untested", 0, 0, -5);
    EXPECT_EQ(untested.inFrustum(&bare), 0);
    EXPECT_EQ(inside.inFrustum(&bare), 1);  // the previous mask stays
}

// A shape keeps its mask between tests while nothing it depends on changed; each step changes
// one thing of the shape or of the camera and the next test must see it. 2 x 2 regions: bit 0
// top left, 1 top right, 2 bottom left, 3 bottom right; at z = -10 the view reaches 10 to
// each side (90 degrees, square target).
TEST_F(Shape3DGLTest, FrustumMaskFollowsEveryChangeOfTheShapeOrTheCamera) {
    Shape3D& shape = shapeAt("a", -5, 5, -10);
    JournalGeometry& geometry = *geometries.back();
    JournalGeometry elsewhere("elsewhere", &journal, Sphere(vector3{10, 0, 0}, 1.0f));
    auto translation = [](float x, float y, float z) {
        matrix4x4 m;
        MatrixTranslationF(m, x, y, z);
        return m;
    };
    const struct {
        const char* name;
        std::function<void()> change;
        int mask;
    } kSteps[] = {
        {"FirstTest", [] {}, 0x1},
        {"NothingChanged", [] {}, 0x1},
        {"ShapeMoved", [&] { shape.setWorldTransform(translation(5, 5, -10)); }, 0x2},
        // The camera's matrix is its view: the world moves 10 to the left before the eye.
        {"CameraMoved", [&] { camera.setWorldTransform(translation(-10, 0, 0)); }, 0x1},
        {"CameraBack", [&] { camera.setWorldTransform(matrix4x4::Identity()); }, 0x2},
        {"FarPlaneNearer", [&] { camera.setFrustum(1.0f, 5.0f, 1.5707964f); }, 0x0},
        {"FarPlaneBack", [&] { camera.setFrustum(1.0f, 100.0f, 1.5707964f); }, 0x2},
        {"BoundMovedInPlace",
         [&] {
             geometry.bound().setPosition(vector3{0, -13, 0});
         },
         0x8},
        // The field of view spans the longer side: the view now reaches 5 up and down.
        {"TargetWidened", [&] { target.setSize(128, 64); }, 0x0},
        {"TargetBack", [&] { target.setSize(64, 64); }, 0x8},
        {"OtherGeometry", [&] { shape.setGeometryBuffer(&elsewhere); }, 0x0},
        {"OnTheDivider", [&] { shape.setWorldTransform(translation(-15, 0, -10)); }, 0x5},
        {"OneRegion", [&] { camera.setPickRegionSize(1, 1); }, 0x1},
    };
    camera.setPickRegionSize(2, 2);
    for (const auto& step : kSteps) {
        step.change();
        EXPECT_EQ(shape.inFrustum(&camera), step.mask) << step.name;
    }

    // A test of a caller's sphere leaves its mask; the next test of the shape's own bound
    // answers for the bound again.
    vector3 behind{0, 0, 50};
    EXPECT_EQ(shape.inFrustum(behind, 1.0f, &camera), 0x0);
    EXPECT_EQ(shape.inFrustum(&camera), 0x1) << "the shape's own bound, in the single region";
}

TEST_F(Shape3DGLTest, RayFromTheEyeHitsAShapeOnTheViewAxis) {
    Shape3D& onAxis = shapeAt("a", 0, 0, -5);
    Shape3D& aside = shapeAt("b", 5, 0, -5);
    const vector4 eye{0, 0, 0, 1};
    const vector3 forward{0, 0, -1};
    EXPECT_TRUE(onAxis.hitTest(&camera, eye, forward));
    EXPECT_FALSE(aside.hitTest(&camera, eye, forward));
    EXPECT_FALSE(onAxis.hitTest(nullptr, eye, forward));
}

TEST_F(Shape3DGLTest, ProjectNeedsARenderTarget) {
    Shape3D& a = shapeAt("a", 0, 0, -5);
    vector3 out{7, 7, 7};
    ASSERT_TRUE(a.project(&camera, vector3{0, 0, 0}, out));
    EXPECT_NEAR(out.x, 32.0f, 1e-4f);
    EXPECT_NEAR(out.y, 32.0f, 1e-4f);
    EXPECT_GT(out.z, 0.0f);
    EXPECT_LT(out.z, 1.0f);

    Camera bare;
    vector3 untouched{7, 7, 7};
    EXPECT_FALSE(a.project(&bare, vector3{0, 0, 0}, untouched));
    EXPECT_EQ(untouched.x, 7.0f);
}

// The bin keeps its order until some state table is edited; an edit that arrives through the
// natives must count as one, or the bin draws the old order.
class SlotEditThroughJni;
struct SlotEdit {
    const char* name;
    void (*edit)(SlotEditThroughJni& test, Shape3D& shape, State* shader);
};

class SlotEditThroughJni : public Shape3DGLTest, public ::testing::WithParamInterface<SlotEdit> {
public:
    using Shape3DGLTest::setStatesThroughJni;
    JNIEnv* jniEnv() { return env; }
};

TEST_P(SlotEditThroughJni, ReordersTheShaderStateBinAtTheNextFrame) {
    // The bin orders by the shader states' creation: made here from first to last.
    RecordingState early{"early", &journal}, middle{"middle", &journal}, late{"late", &journal};

    std::unique_ptr<RenderBin> bin(RenderBin::create(RenderBin::SHADER_STATE, 0));
    Shape3D& first = shapeAt("first", 0, 0, -5);
    Shape3D& second = shapeAt("second", 0, 0, -5);
    first.setState(&middle, STATE_SHADER, 0);
    second.setState(&late, STATE_SHADER, 0);
    bin->addShape3D(&first);
    bin->addShape3D(&second);
    bin->draw(0, &camera);
    auto draws = [this] {
        std::vector<std::string> result;
        for (const std::string& line : journal) {
            if (line.find(".draw") != std::string::npos) result.push_back(line);
        }
        journal.clear();
        return result;
    };
    EXPECT_EQ(draws(), (std::vector<std::string>{"first.draw0", "second.draw0"}));

    GetParam().edit(*this, second, &early);
    ASSERT_EQ(second.getState(STATE_SHADER, 0), &early);
    bin->draw(0, &camera);
    EXPECT_EQ(draws(), (std::vector<std::string>{"second.draw0", "first.draw0"}));
}

const SlotEdit kSlotEdits[] = {
    {"SetStatesImpl",
     [](SlotEditThroughJni& test, Shape3D& shape, State* shader) {
         std::vector<State*> slots(STATE_SHADER + 1, nullptr);
         slots[STATE_SHADER] = shader;
         test.setStatesThroughJni(shape, slots, static_cast<int>(slots.size()), 0);
     }},
    {"SetStateImpl",
     [](SlotEditThroughJni& test, Shape3D& shape, State* shader) {
         Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_setStateImpl(
             test.jniEnv(), nullptr, toHandle(&shape), toHandle(shader), STATE_SHADER, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(, SlotEditThroughJni, ::testing::ValuesIn(kSlotEdits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
