// The base fixture of the compressed-image GL suites: a current context, the process's JVM, and
// one Es2CompressedTextureImage made through its natives, live or not. Skips where the driver
// has no ETC1; at the end the image is released and no exception or GL error may be left.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <cstring>

#include "bridge/GlError.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"

extern "C" {
#define COMPRESSED(name) Java_com_veltrano_lumenx_android_renderer_Es2CompressedTextureImage_##name
jlong COMPRESSED(initNative)(JNIEnv*, jobject);
void COMPRESSED(setLiveImpl)(JNIEnv*, jobject, jlong, jboolean);
void COMPRESSED(bindImageImpl)(JNIEnv*, jobject, jlong, jobject, jint, jint, jint, jint);
jboolean COMPRESSED(bindKtxImpl)(JNIEnv*, jobject, jlong, jobject, jintArray);
void COMPRESSED(destroyImpl)(JNIEnv*, jobject, jlong);
}

namespace testsupport {

class CompressedImageGLTest : public GlTest {
protected:
    // live: what setLiveImpl is given once the image exists; 0 leaves it not live.
    explicit CompressedImageGLTest(jboolean live) : mLive(live) {}

    void SetUp() override {
        GlTest::SetUp();
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (extensions == nullptr ||
            strstr(extensions, "GL_OES_compressed_ETC1_RGB8_texture") == nullptr) {
            GTEST_SKIP() << "driver without ETC1";
        }
        env = jniEnv();
        recordJavaVm(env, false);
        handle = COMPRESSED(initNative)(env, nullptr);
        if (mLive != JNI_FALSE) COMPRESSED(setLiveImpl)(env, nullptr, handle, mLive);
        glActiveTexture(GL_TEXTURE0);
    }
    void TearDown() override {
        if (handle != 0) {
            COMPRESSED(setLiveImpl)(env, nullptr, handle, JNI_FALSE);
            COMPRESSED(destroyImpl)(env, nullptr, handle);
        }
        EXPECT_EQ(takePendingException(env), "");
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    JNIEnv* env = nullptr;
    jlong handle = 0;

private:
    jboolean mLive;
};

}  // namespace testsupport
