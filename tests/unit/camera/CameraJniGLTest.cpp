// The Es2Camera, Es2RenderTarget and Es2ActivityNativeRenderTarget natives called as the JVM
// calls them, with the embedded JVM's own arrays and exceptions and the GL context current:
// argument order of every multi-argument native, shown by its effect; projectImpl writing its
// result only on success; short arrays leaving the JVM's exception pending and the camera
// untouched; target handles usable by the base-class natives.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "geometry/spatial/FrustumRegionNxM.h"
#include "render/Camera.h"
#include "render/RenderManager.h"
#include "render/RenderTarget.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/RenderManagerTest.h"
#include "unit/math/MathTestUtil.h"

extern "C" {
#define CAMERA(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2Camera_##name
jlong CAMERA(nativeInit)(JNIEnv*, jobject);
void CAMERA(destroyImpl)(JNIEnv*, jobject, jlong);
void CAMERA(setRenderTargetImpl)(JNIEnv*, jobject, jlong, jlong);
void CAMERA(setWorldTransformImpl)(JNIEnv*, jobject, jlong, jfloatArray);
void CAMERA(preDrawImpl)(JNIEnv*, jobject, jlong);
void CAMERA(postDrawImpl)(JNIEnv*, jobject, jlong);
void CAMERA(setLive)(JNIEnv*, jobject, jlong, jboolean, jlong);
void CAMERA(setFrustumImpl)(JNIEnv*, jobject, jlong, jfloat, jfloat, jfloat);
void CAMERA(setPickRegionSizeImpl)(JNIEnv*, jobject, jlong, jint, jint);
jint CAMERA(getRegionForPointImpl)(JNIEnv*, jobject, jlong, jfloat, jfloat, jfloat);
jboolean CAMERA(projectImpl)(JNIEnv*, jobject, jlong, jfloatArray, jfloatArray);
void CAMERA(setStereoscopicRenderingImpl)(JNIEnv*, jobject, jlong, jboolean, jfloat, jfloat,
                                          jboolean);
void CAMERA(setActiveCameraPassImpl)(JNIEnv*, jobject, jlong, jint);
#define TARGET(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2RenderTarget_##name
void TARGET(setBackgroundColorImpl)(JNIEnv*, jobject, jlong, jfloat, jfloat, jfloat, jfloat);
void TARGET(setAmbientColorImpl)(JNIEnv*, jobject, jlong, jfloat, jfloat, jfloat);
#define SCREEN(name) Java_com_veltrano_lumenx_android_renderer_Es2ActivityNativeRenderTarget_##name
jlong SCREEN(initNative)(JNIEnv*, jobject);
void SCREEN(setSizeImpl)(JNIEnv*, jobject, jlong, jint, jint);
}

namespace {

constexpr float kPi = 3.14159265358979f;

class CameraJniGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        target = SCREEN(initNative)(env, nullptr);
        camera = CAMERA(nativeInit)(env, nullptr);
        CAMERA(setRenderTargetImpl)(env, nullptr, camera, target);
        SCREEN(setSizeImpl)(env, nullptr, target, 400, 300);
        CAMERA(setFrustumImpl)(env, nullptr, camera, 1.0f, 100.0f, kPi / 2);
        const jlong manager = reinterpret_cast<jlong>(renderManager.get());
        CAMERA(setLive)(env, nullptr, camera, JNI_TRUE, manager);
    }
    void TearDown() override {
        CAMERA(destroyImpl)(env, nullptr, camera);
        // The managed side never destroys an on-screen target; the test does, through the base
        // the handle holds.
        delete fromHandle();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        RenderManagerGLTest::TearDown();
    }
    RenderTarget* fromHandle() const { return reinterpret_cast<RenderTarget*>(target); }
    Camera* cameraObject() const { return reinterpret_cast<Camera*>(camera); }

    jfloatArray floats(std::initializer_list<float> values) {
        jfloatArray array = env->NewFloatArray(static_cast<jsize>(values.size()));
        env->SetFloatArrayRegion(array, 0, static_cast<jsize>(values.size()), values.begin());
        return array;
    }
    std::array<float, 3> read3(jfloatArray array) {
        std::array<float, 3> out{};
        env->GetFloatArrayRegion(array, 0, 3, out.data());
        return out;
    }

    jlong target = 0;
    jlong camera = 0;
};

TEST_F(CameraJniGLTest, SizeAndFrustumArriveInOrder) {
    EXPECT_EQ(fromHandle()->getWidth(), 400);
    EXPECT_EQ(fromHandle()->getHeight(), 300);
    float zNear = 0, zFar = 0, fieldOfView = 0;
    cameraObject()->getFrustum(&zNear, &zFar, &fieldOfView);
    EXPECT_EQ(zNear, 1.0f);
    EXPECT_EQ(zFar, 100.0f);
    EXPECT_EQ(fieldOfView, kPi / 2);
    EXPECT_EQ(cameraObject()->getRenderManager(), renderManager.get());
}

TEST_F(CameraJniGLTest, ProjectWritesOnlyWhenItSucceeds) {
    jfloatArray result = floats({-1, -1, -1});
    // On the axis, 10 in front: the middle of the 400 x 300 target.
    EXPECT_EQ(CAMERA(projectImpl)(env, nullptr, camera, floats({0, 0, -10}), result), JNI_TRUE);
    const std::array<float, 3> onAxis = read3(result);
    EXPECT_NEAR(onAxis[0], 200.0f, 1e-3f);
    EXPECT_NEAR(onAxis[1], 150.0f, 1e-3f);
    EXPECT_GT(onAxis[2], 0.0f);
    EXPECT_LT(onAxis[2], 1.0f);

    jfloatArray untouched = floats({-1, -1, -1});
    // In the eye's plane w = 0.
    EXPECT_EQ(CAMERA(projectImpl)(env, nullptr, camera, floats({1, 1, 0}), untouched), JNI_FALSE);
    EXPECT_EQ(read3(untouched), (std::array<float, 3>{-1, -1, -1}));
}

TEST_F(CameraJniGLTest, ShortArraysLeaveTheExceptionPendingAndTheCameraAsItWas) {
    jfloatArray result = floats({-1, -1, -1});
    EXPECT_EQ(CAMERA(projectImpl)(env, nullptr, camera, floats({0, 0}), result), JNI_FALSE);
    EXPECT_EQ(testsupport::takePendingException(env).rfind("java.lang.IllegalArgumentException", 0),
              0u);
    EXPECT_EQ(read3(result), (std::array<float, 3>{-1, -1, -1}));

    CAMERA(setWorldTransformImpl)(env, nullptr, camera, floats({1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(testsupport::takePendingException(env).rfind("java.lang.IllegalArgumentException", 0),
              0u);
    EXPECT_TRUE(mathtest::near16(*cameraObject()->getViewMatrix(), matrix4x4::Identity(), 0.0f));
}

TEST_F(CameraJniGLTest, ViewMatrixArrivesColumnMajor) {
    jfloatArray view = floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1});
    CAMERA(setWorldTransformImpl)(env, nullptr, camera, view);
    EXPECT_EQ(cameraObject()->getWorldPosition().z, -5.0f);
    jfloatArray result = floats({0, 0, 0});
    // The view moved the world 5 away: a world point at -5 is now 10 in front, on the axis.
    ASSERT_EQ(CAMERA(projectImpl)(env, nullptr, camera, floats({0, 0, -5}), result), JNI_TRUE);
    EXPECT_NEAR(read3(result)[0], 200.0f, 1e-3f);
}

TEST_F(CameraJniGLTest, StereoArgumentsArriveInOrder) {
    // Separation factor 1 doubles s to 20 with convergence at D = 200: element 8 of the left
    // projection is 2 f / nw = 2 * (0.5 * 20 * 1 / 200) / 2 = 0.05. Swapping the factors gives
    // 0.0125, and default stereo ignoring them 0.025.
    CAMERA(setStereoscopicRenderingImpl)(env, nullptr, camera, JNI_TRUE, 1.0f, 0.0f, JNI_FALSE);
    EXPECT_TRUE(cameraObject()->isStereoscopic());
    EXPECT_NEAR(cameraObject()->getViewProjectionMatrix()->m[8], 0.05f, 1e-6f);

    CAMERA(preDrawImpl)(env, nullptr, camera);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    CAMERA(setActiveCameraPassImpl)(env, nullptr, camera, 1);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 400);
    EXPECT_NEAR(cameraObject()->getViewProjectionMatrix()->m[8], -0.05f, 1e-6f);
    CAMERA(postDrawImpl)(env, nullptr, camera);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(CameraJniGLTest, PickRegionArgumentsArriveInOrder) {
    EXPECT_EQ(CAMERA(getRegionForPointImpl)(env, nullptr, camera, 0, 0, -10), -1);
    CAMERA(setPickRegionSizeImpl)(env, nullptr, camera, 2, 3);
    ASSERT_NE(cameraObject()->getPickRegions(), nullptr);
    EXPECT_EQ(cameraObject()->getPickRegions()->rows(), 2);
    EXPECT_EQ(cameraObject()->getPickRegions()->columns(), 3);
    // Right of centre and low: row 1, column 2.
    EXPECT_EQ(CAMERA(getRegionForPointImpl)(env, nullptr, camera, 8, -5, -10), 1 << 5);
    // The same numbers in another order name another cell: up and left.
    EXPECT_EQ(CAMERA(getRegionForPointImpl)(env, nullptr, camera, -5, 5, -10), 1 << 0);
}

TEST_F(CameraJniGLTest, BackgroundColourReachesTheClearThroughTheBaseNatives) {
    TARGET(setBackgroundColorImpl)(env, nullptr, target, 0.2f, 0.4f, 0.6f, 0.8f);
    TARGET(setAmbientColorImpl)(env, nullptr, target, 0.1f, 0.3f, 0.5f);
    CAMERA(preDrawImpl)(env, nullptr, camera);
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Each channel is stored as round(c * 255): 51, 102, 153, 204.
    EXPECT_EQ(p[0], 51);
    EXPECT_EQ(p[1], 102);
    EXPECT_EQ(p[2], 153);
    EXPECT_EQ(p[3], 204);
    const float* ambient = fromHandle()->getAmbientColor();
    EXPECT_EQ(ambient[0], 0.1f);
    EXPECT_EQ(ambient[1], 0.3f);
    EXPECT_EQ(ambient[2], 0.5f);
}

TEST_F(CameraJniGLTest, DestroyingNoCameraDoesNothing) {
    CAMERA(destroyImpl)(env, nullptr, 0);
    EXPECT_EQ(fromHandle()->getCamera(), cameraObject());
}

}  // namespace
