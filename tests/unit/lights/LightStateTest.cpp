// LightState through addOrRemoveLight with real handles: duplicates listed twice and removed
// one at a time, removal of the first match keeping the order of the rest, removal of an
// unlisted light, out-of-range indices, a null light handle refused with a log line, and a
// destroyed light leaving every state that lists it (states destroyed before or after it).
#include <gtest/gtest.h>
#include <jni.h>

#include <vector>

#include "bridge/Handle.h"
#include "shading/Light.h"
#include "shading/LightState.h"
#include "support/EmbeddedJvm.h"
#include "support/LogCapture.h"

#define LIGHT_STATE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2LightState_##name

extern "C" {
JNIEXPORT jlong JNICALL LIGHT_STATE_JNI(initNative)(JNIEnv*, jobject);
JNIEXPORT void JNICALL LIGHT_STATE_JNI(addOrRemoveLight)(JNIEnv*, jobject, jlong, jlong, jboolean);
JNIEXPORT jlong JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_initNative(JNIEnv*,
                                                                                        jobject);
JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_destroyImpl(JNIEnv*,
                                                                                        jobject,
                                                                                        jlong);
JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl(JNIEnv*,
                                                                                        jobject,
                                                                                        jlong);
}

namespace {

using testsupport::LogCapture;
using testsupport::LogLine;

class LightStateLists : public ::testing::Test {
protected:
    void SetUp() override {
        state = LIGHT_STATE_JNI(initNative)(env, nullptr);
        for (jlong& light : lights) {
            light = Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_initNative(env, nullptr);
        }
    }
    void TearDown() override {
        Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl(env, nullptr, state);
        for (jlong light : lights) {
            Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_destroyImpl(env, nullptr, light);
        }
    }

    void add(jlong light) { LIGHT_STATE_JNI(addOrRemoveLight)(env, nullptr, state, light, true); }
    void remove(jlong light) {
        LIGHT_STATE_JNI(addOrRemoveLight)(env, nullptr, state, light, false);
    }
    // The list as handles, in order.
    std::vector<jlong> listed() const {
        const LightState* s = fromHandle<LightState>(state);
        std::vector<jlong> out;
        for (int i = 0; i < s->getNumLights(); ++i) out.push_back(toHandle(s->getLight(i)));
        return out;
    }

    JNIEnv* env = testsupport::jniEnv();
    jlong state = 0;
    jlong lights[4] = {};
};

TEST_F(LightStateLists, NewStateIsEmpty) {
    const LightState* s = fromHandle<LightState>(state);
    EXPECT_EQ(s->getNumLights(), 0);
    EXPECT_EQ(s->getLight(0), nullptr);
}

TEST_F(LightStateLists, LightAddedTwiceIsListedTwiceAndRemovedOnceAtATime) {
    const jlong a = lights[0];
    add(a);
    add(a);
    EXPECT_EQ(listed(), (std::vector<jlong>{a, a}));
    remove(a);
    EXPECT_EQ(listed(), (std::vector<jlong>{a}));
    remove(a);
    EXPECT_TRUE(listed().empty());
    remove(a);
    EXPECT_TRUE(listed().empty());
}

TEST_F(LightStateLists, RemovalTakesTheFirstMatchAndKeepsTheOrder) {
    const jlong a = lights[0], b = lights[1], c = lights[2], unlisted = lights[3];
    add(a);
    add(b);
    add(a);
    add(c);
    remove(unlisted);
    EXPECT_EQ(listed(), (std::vector<jlong>{a, b, a, c}));
    remove(a);
    EXPECT_EQ(listed(), (std::vector<jlong>{b, a, c}));
    remove(c);
    EXPECT_EQ(listed(), (std::vector<jlong>{b, a}));
}

TEST_F(LightStateLists, IndicesOutOfRangeGiveNull) {
    add(lights[0]);
    add(lights[1]);
    const LightState* s = fromHandle<LightState>(state);
    ASSERT_EQ(s->getNumLights(), 2);
    EXPECT_EQ(s->getLight(-1), nullptr);
    EXPECT_EQ(s->getLight(2), nullptr);
    EXPECT_EQ(toHandle(s->getLight(1)), lights[1]);
}

// The uniform feeding dereferences every listed light, so a null one must never get in.
TEST_F(LightStateLists, NullLightIsRefusedWithALogLine) {
    add(lights[0]);
    LogCapture log;
    add(0);
    EXPECT_EQ(listed(), (std::vector<jlong>{lights[0]}));
    EXPECT_EQ(
        log.lines(),
        (std::vector<LogLine>{{LogCapture::kError, "LightState", "addLight: null light ignored"}}));
    // Removing null finds nothing and says nothing.
    remove(0);
    EXPECT_EQ(listed(), (std::vector<jlong>{lights[0]}));
    EXPECT_EQ(log.lines().size(), 1u);
}

// The feeding walks the list at every draw: an entry left behind by a destroyed light is a
// use-after-free at the next frame.
TEST_F(LightStateLists, DestroyedLightLeavesEveryStateThatListsIt) {
    const jlong a = lights[0], b = lights[1];
    const jlong other = LIGHT_STATE_JNI(initNative)(env, nullptr);
    const jlong gone = LIGHT_STATE_JNI(initNative)(env, nullptr);
    const jlong doomed =
        Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_initNative(env, nullptr);
    add(a);
    add(doomed);
    add(b);
    add(doomed);
    for (jlong s : {other, gone}) {
        LIGHT_STATE_JNI(addOrRemoveLight)(env, nullptr, s, doomed, true);
        LIGHT_STATE_JNI(addOrRemoveLight)(env, nullptr, s, a, true);
    }
    // A state destroyed first has left the list of states: the light's destruction skips it.
    Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl(env, nullptr, gone);

    Java_com_veltrano_lumenx_renderer_nativees2_Es2Light_destroyImpl(env, nullptr, doomed);
    EXPECT_EQ(listed(), (std::vector<jlong>{a, b}));
    const LightState* o = fromHandle<LightState>(other);
    ASSERT_EQ(o->getNumLights(), 1);
    EXPECT_EQ(toHandle(o->getLight(0)), a);
    Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl(env, nullptr, other);
}

}  // namespace
