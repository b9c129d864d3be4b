// RenderManager on Mesa's GL ES context:
//  - init() leaves the baseline (read back from GL) and no pending GL error;
//  - vendor detection: Mesa's own string, presented strings and their precedence, once per
//    process;
//  - setStates applies and withdraws slot by slot, only where the state changes; clearState and
//    clearRenderState; a state going non-live withdraws itself;
//  - profiling mode makes later GL errors log-only.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingState.h"
#include "bridge/GlError.h"
#include "render/RenderManager.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/GlQuery.h"
#include "support/LogCapture.h"
#include "support/RenderManagerTest.h"

using testsupport::integer;
using testsupport::LogCapture;

namespace {

// The vendor type and the source of its string are static in RenderManager and outlive any one
// test, so both SetUp and TearDown reset them; otherwise a result would depend on which tests ran
// before.
class RenderManagerGLTest : public testsupport::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        env = testsupport::jniEnv();
        // Without this, init() would keep a vendor found by an earlier test and never consult the
        // string source again.
        RenderManager::forgetVendor();
        // A null source means the string comes from GL itself, which MesaIsAnUnknownVendor relies
        // on.
        RenderManager::setVendorStringSource(nullptr);
    }
    void TearDown() override {
        testsupport::takePendingException(env);
        RenderManager::setVendorStringSource(nullptr);
        RenderManager::forgetVendor();
        recordJavaVm(env, false);
    }
    JNIEnv* env = nullptr;
};

TEST_F(RenderManagerGLTest, InitEstablishesTheBaseline) {
    // Start away from every baseline value.
    glDisable(GL_CULL_FACE);
    // GL_BACK, GL_CCW and a clear depth of 1 are also GL's own initial values, so without these
    // opposite settings the checks below would pass even if init() left them alone.
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glClearDepthf(0.25f);

    RenderManager rm(env, nullptr, 0, 0, 0);
    rm.init();

    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // With GL_LEQUAL a fragment at the same depth as the stored one still passes, so of two
    // coplanar surfaces the one drawn later shows; GL's initial GL_LESS would keep the earlier
    // one.
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    GLfloat clearDepth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_EQ(clearDepth, 1.0f);
    // GL_TEXTURE_2D is not a capability in ES 2.0: its error must have been swallowed.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The swallowed error must not have surfaced as a Java exception either.
    EXPECT_EQ(testsupport::takePendingException(env), "");
}

TEST_F(RenderManagerGLTest, MesaIsAnUnknownVendor) {
    LogCapture log;
    RenderManager rm(env, nullptr, 0, 0, 0);
    rm.init();
    // The expected log line is built from the driver's own string, which differs between
    // installations.
    const std::string vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    EXPECT_EQ(RenderManager::getVendorType(), RenderManager::UNKNOWN);
    EXPECT_TRUE(log.contains("RenderManager", "Vendor type unknown " + vendor));
}

struct VendorCase {
    const char* name;
    const char* vendor;
    int type;
    const char* logLine;  // null: nothing logged
};

// The two mixed strings name Qualcomm first and still yield the other vendor, so the order of the
// checks decides and not the position in the string. "NVIDIA Corporation" shows that a part of the
// string is enough to match, and "nvidia" that case counts.
const VendorCase kVendors[] = {
    {"Nvidia", "NVIDIA Corporation", RenderManager::NVIDIA, nullptr},
    {"Imagination", "Imagination Technologies", RenderManager::IMAGINATION, nullptr},
    {"Qualcomm", "Qualcomm", RenderManager::QUALCOMM, nullptr},
    {"NvidiaBeforeQualcomm", "Qualcomm and NVIDIA", RenderManager::NVIDIA, nullptr},
    {"ImaginationBeforeQualcomm", "Qualcomm Imagination", RenderManager::IMAGINATION, nullptr},
    {"CaseMatters", "nvidia", RenderManager::UNKNOWN, "Vendor type unknown nvidia"},
    {"NullString", nullptr, RenderManager::UNKNOWN, "Vendor string is null"},
};

// Carries the case's string to the source lambda, which captures nothing and so cannot reach
// GetParam() through the test object.
const char* sPresentedVendor = nullptr;

class VendorDetection : public RenderManagerGLTest,
                        public ::testing::WithParamInterface<VendorCase> {};

TEST_P(VendorDetection, FirstMatchInPrecedenceOrder) {
    sPresentedVendor = GetParam().vendor;
    RenderManager::setVendorStringSource([] { return sPresentedVendor; });
    LogCapture log;
    RenderManager rm(env, nullptr, 0, 0, 0);
    rm.init();
    EXPECT_EQ(RenderManager::getVendorType(), GetParam().type);
    if (GetParam().logLine != nullptr) {
        // All captured lines are compared, so an unrecognised or null vendor must log exactly one
        // line, at error priority, and a recognised one none.
        EXPECT_EQ(log.lines(), (std::vector<testsupport::LogLine>{
                                   {LogCapture::kError, "RenderManager", GetParam().logLine}}));
    } else {
        EXPECT_TRUE(log.lines().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(, VendorDetection, ::testing::ValuesIn(kVendors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderManagerGLTest, VendorIsExaminedOncePerProcess) {
    RenderManager::setVendorStringSource([] { return "NVIDIA"; });
    RenderManager first(env, nullptr, 0, 0, 0);
    first.init();
    // The vendor is deliberately not forgotten between the two managers: the second init() must
    // ignore the new source and leave NVIDIA in place.
    RenderManager::setVendorStringSource([] { return "Qualcomm"; });
    RenderManager second(env, nullptr, 0, 0, 0);
    second.init();
    EXPECT_EQ(RenderManager::getVendorType(), RenderManager::NVIDIA);
}

TEST_F(RenderManagerGLTest, ProfilingMakesGlErrorsLogOnly) {
    RenderManager rm(env, nullptr, 0, 0, 1);
    // A negative width is GL_INVALID_VALUE in GL ES, which leaves an error pending for
    // glErrorCheck to find.
    glLineWidth(-1.0f);
    glErrorCheck("after");
    EXPECT_EQ(testsupport::takePendingException(env), "");
}

// --- slot tracking -------------------------------------------------------------------------

class StateSlots : public testsupport::RenderManagerGLTest {
protected:
    // A shape's state array with the given states in the given slots.
    struct Pass {
        // Slots a test does not fill stay null, and setStates takes null as an empty slot.
        State* states[STATE_COUNT] = {};
    };
    // Declared ahead of the states that keep its address, so it is built before them and destroyed
    // after them.
    std::vector<std::string> journal;
    RecordingState texture{"texture", &journal};
    RecordingState shader{"shader", &journal};
    RecordingState material{"material", &journal};
    RecordingState otherMaterial{"otherMaterial", &journal};
    RecordingState render{"render", &journal};
};

// The slots are filled from render back to texture, yet the journal runs from texture to render:
// the slot number sets the order. The second setStates finds every slot unchanged and adds
// nothing.
TEST_F(StateSlots, SharedStatesAreAppliedOnceInSlotOrder) {
    Pass pass;
    pass.states[STATE_RENDER] = &render;
    pass.states[STATE_MATERIAL] = &material;
    pass.states[STATE_SHADER] = &shader;
    pass.states[STATE_TEXTURE0] = &texture;
    renderManager->setStates(pass.states, nullptr);
    renderManager->setStates(pass.states, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"texture.pre", "shader.pre", "material.pre",
                                                 "render.pre"}));
}

TEST_F(StateSlots, ChangedMaterialIsSwappedAlone) {
    Pass first, second;
    first.states[STATE_SHADER] = second.states[STATE_SHADER] = &shader;
    first.states[STATE_MATERIAL] = &material;
    second.states[STATE_MATERIAL] = &otherMaterial;
    renderManager->setStates(first.states, nullptr);
    journal.clear();
    renderManager->setStates(second.states, nullptr);
    // The old state's postDraw comes before the new one's preDraw, and the shared shader is not
    // touched.
    EXPECT_EQ(journal, (std::vector<std::string>{"material.post", "otherMaterial.pre"}));
    EXPECT_EQ(renderManager->currentState(STATE_MATERIAL), &otherMaterial);
}

TEST_F(StateSlots, EmptySlotWithdrawsThePreviousState) {
    Pass first, second;
    first.states[STATE_RENDER] = &render;
    renderManager->setStates(first.states, nullptr);
    // The second pass is all null, so the render state is withdrawn with nothing put in its place.
    renderManager->setStates(second.states, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"render.pre", "render.post"}));
    EXPECT_EQ(renderManager->currentState(STATE_RENDER), nullptr);
}

TEST_F(StateSlots, ClearStateWithdrawsFromEverySlotItHolds) {
    Pass pass;
    pass.states[STATE_TEXTURE0] = &texture;
    // One state in two slots gets two postDraw calls, one for each slot it leaves.
    pass.states[STATE_TEXTURE2] = &texture;
    pass.states[STATE_SHADER] = &shader;
    renderManager->setStates(pass.states, nullptr);
    journal.clear();
    renderManager->clearState(&texture);
    // Null is accepted and does nothing, although the empty slots hold null as well.
    renderManager->clearState(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"texture.post", "texture.post"}));
    EXPECT_EQ(renderManager->currentState(STATE_TEXTURE0), nullptr);
    EXPECT_EQ(renderManager->currentState(STATE_TEXTURE2), nullptr);
    EXPECT_EQ(renderManager->currentState(STATE_SHADER), &shader);
}

TEST_F(StateSlots, ClearRenderStateEmptiesSlotNine) {
    Pass pass;
    pass.states[STATE_RENDER] = &render;
    renderManager->setStates(pass.states, nullptr);
    renderManager->clearRenderState();
    // The slot is already empty here, so the second call adds no further postDraw.
    renderManager->clearRenderState();
    EXPECT_EQ(journal, (std::vector<std::string>{"render.pre", "render.post"}));
}

TEST_F(StateSlots, GoingNonLiveWithdrawsTheState) {
    Pass pass;
    pass.states[STATE_RENDER] = &render;
    // Taken live once, so that the one setLive(false) below is the last release. Going live
    // applies nothing: the single render.pre in the journal comes from setStates.
    render.setLive(true, renderManager.get());
    renderManager->setStates(pass.states, nullptr);
    render.setLive(false, renderManager.get());
    EXPECT_FALSE(render.isLive());
    EXPECT_EQ(journal, (std::vector<std::string>{"render.pre", "render.post"}));
    EXPECT_EQ(renderManager->currentState(STATE_RENDER), nullptr);
}

// Unlike clearState, init() drops its record of the applied states without a postDraw, so the
// shader's preDraw stays unpaired.
TEST_F(StateSlots, InitEmptiesSlotsWithoutCallingStates) {
    Pass pass;
    pass.states[STATE_SHADER] = &shader;
    renderManager->setStates(pass.states, nullptr);
    renderManager->init();
    EXPECT_EQ(renderManager->currentState(STATE_SHADER), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"shader.pre"}));
}

// liveCheck returns true only when the use count leaves or reaches zero. The calls take it 0 to 1
// (true), 1 to 2 (false), 2 to 1 (false) and 1 to 0 (true). The stray release must leave it at 0:
// at -1 the next user would only bring it back to 0 and not be reported as the first.
TEST(StateUseCount, FirstAndLastUser) {
    State state;
    EXPECT_TRUE(state.liveCheck(true));
    EXPECT_FALSE(state.liveCheck(true));
    EXPECT_FALSE(state.liveCheck(false));
    EXPECT_TRUE(state.liveCheck(false));
    // A stray release is no user: the next one to go live is the first again.
    EXPECT_FALSE(state.liveCheck(false));
    EXPECT_TRUE(state.liveCheck(true));
}

}  // namespace
