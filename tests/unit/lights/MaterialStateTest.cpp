// MaterialState: a new state is black with alpha 0; each Es2MaterialState native, called with
// the real JNIEnv, lands in its own field (no getters exist on the managed side); the state
// takes its slot without touching GL and going non-live withdraws it like any state.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>

#include "bridge/Handle.h"
#include "render/RenderManager.h"
#include "render/StateName.h"
#include "shading/LightState.h"
#include "shading/MaterialState.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/RenderManagerTest.h"

// Pastes the method name onto the class prefix, so MATERIAL_STATE_JNI(setAlphaImpl) becomes the
// full exported symbol. Declarations and calls both go through it and so can't drift apart.
#define MATERIAL_STATE_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2MaterialState_##name

extern "C" {
// These prototypes are written by hand, and C linkage puts no parameter types in the symbol. A
// signature that differs from the definition would still link and then misread its arguments, so
// change both together.
JNIEXPORT jlong JNICALL MATERIAL_STATE_JNI(initNative)(JNIEnv*, jobject);
JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setAmbientColorImpl)(JNIEnv*, jobject, jlong, jfloat,
                                                               jfloat, jfloat);
JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setDiffuseColorImpl)(JNIEnv*, jobject, jlong, jfloat,
                                                               jfloat, jfloat);
JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setSpecularColorImpl)(JNIEnv*, jobject, jlong, jfloat,
                                                                jfloat, jfloat);
JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setShininessImpl)(JNIEnv*, jobject, jlong, jfloat);
JNIEXPORT void JNICALL MATERIAL_STATE_JNI(setAlphaImpl)(JNIEnv*, jobject, jlong, jfloat);
JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl(JNIEnv*,
                                                                                        jobject,
                                                                                        jlong);
}

namespace {

// Exact equality works here because the expected values are the same float literals that were
// passed in, with no arithmetic between. The pointer must have three readable floats behind it.
void expectColor(const float* actual, float r, float g, float b) {
    EXPECT_EQ(actual[0], r);
    EXPECT_EQ(actual[1], g);
    EXPECT_EQ(actual[2], b);
}

TEST(MaterialState, NewStateIsBlackWithAlphaZero) {
    MaterialState material;
    expectColor(material.getAmbientColor(), 0, 0, 0);
    expectColor(material.getDiffuseColor(), 0, 0, 0);
    expectColor(material.getSpecularColor(), 0, 0, 0);
    EXPECT_EQ(material.getShininess(), 0.0f);
    EXPECT_EQ(material.getAlpha(), 0.0f);
    EXPECT_FALSE(material.isLive());
}

// Distinct values everywhere, so that a swapped argument or field shows.
TEST(MaterialState, EachNativeSetsItsOwnField) {
    JNIEnv* env = testsupport::jniEnv();
    // The handle is a plain number that nothing frees automatically; it stays valid until
    // destroyImpl at the end of the test.
    jlong handle = MATERIAL_STATE_JNI(initNative)(env, nullptr);
    // ASSERT rather than EXPECT: it leaves the test at once, so a zero handle never reaches the
    // setters below.
    ASSERT_NE(handle, 0);
    MATERIAL_STATE_JNI(setAmbientColorImpl)(env, nullptr, handle, 0.1f, 0.2f, 0.3f);
    MATERIAL_STATE_JNI(setDiffuseColorImpl)(env, nullptr, handle, 0.4f, 0.5f, 0.6f);
    MATERIAL_STATE_JNI(setSpecularColorImpl)(env, nullptr, handle, 0.7f, 0.8f, 0.9f);
    MATERIAL_STATE_JNI(setShininessImpl)(env, nullptr, handle, 32.0f);
    MATERIAL_STATE_JNI(setAlphaImpl)(env, nullptr, handle, 0.25f);

    // Borrowed view of the object behind the handle, not to be used after destroyImpl. All reads
    // come after all five setters, so a setter that overwrote another's field would show up here.
    const MaterialState* material = fromHandle<MaterialState>(handle);
    expectColor(material->getAmbientColor(), 0.1f, 0.2f, 0.3f);
    expectColor(material->getDiffuseColor(), 0.4f, 0.5f, 0.6f);
    expectColor(material->getSpecularColor(), 0.7f, 0.8f, 0.9f);
    EXPECT_EQ(material->getShininess(), 32.0f);
    EXPECT_EQ(material->getAlpha(), 0.25f);
    // Freed the way the managed side frees every state.
    Java_com_veltrano_lumenx_renderer_nativees2_Es2State_destroyImpl(env, nullptr, handle);
}

// Adds nothing to the base fixture, which supplies renderManager; it only gives these tests their
// own suite name.
class LightingStatesGLTest : public testsupport::RenderManagerGLTest {};

TEST_F(LightingStatesGLTest, TakeTheirSlotsWithoutGlAndLeaveWhenNonLive) {
    MaterialState material;
    LightState lights;
    material.setLive(true, renderManager.get());
    lights.setLive(true, renderManager.get());
    // The array is indexed by state name. The empty initialiser leaves each entry null except the
    // two filled in next.
    State* slots[STATE_COUNT] = {};
    slots[STATE_MATERIAL] = &material;
    slots[STATE_LIGHTS] = &lights;
    renderManager->setStates(slots, nullptr);
    EXPECT_EQ(renderManager->currentState(STATE_MATERIAL), &material);
    EXPECT_EQ(renderManager->currentState(STATE_LIGHTS), &lights);
    // glGetError also clears the error it returns, so the check at the end of the test reports on
    // the withdrawal alone.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // No second setStates call follows: setLive(false) alone has to empty both slots. The states
    // are locals that die with the test body, before the fixture is torn down, so a slot still
    // pointing at one would dangle.
    material.setLive(false, renderManager.get());
    lights.setLive(false, renderManager.get());
    EXPECT_FALSE(material.isLive());
    EXPECT_FALSE(lights.isLive());
    EXPECT_EQ(renderManager->currentState(STATE_MATERIAL), nullptr);
    EXPECT_EQ(renderManager->currentState(STATE_LIGHTS), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
