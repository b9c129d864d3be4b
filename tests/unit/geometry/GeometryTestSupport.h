// Shared by the geometry GL tests: a fixture with a render manager (so GL errors reach the real
// JVM as exceptions), GL buffer sizes read back from GL, direct NIO buffers over test memory,
// and the exported natives the tests call the way the managed side does.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>

#include "render/RenderManager.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/RenderManagerTest.h"

extern "C" {
JNIEXPORT jlong JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2InterleavedGeometryBuffers_initNative(JNIEnv*,
                                                                                     jobject);
JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2InterleavedGeometryBuffers_setInterleavedBufferImpl(
    JNIEnv*, jobject, jlong, jint, jobject);
JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2InterleavedGeometryBuffers_setInterleavedIndexedBufferImpl(
    JNIEnv*, jobject, jlong, jint, jobject, jobjectArray);
JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2InterleavedGeometryBuffers_setInterleavedBuffer2Impl(
    JNIEnv*, jobject, jlong, jlong);
JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2InterleavedGeometryBuffers_createQuadImpl(
    JNIEnv*, jobject, jlong, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat, jint, jint, jint,
    jint);
JNIEXPORT jfloat JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2InterleavedGeometryBuffers_getBoundingSphereRadiusImpl(
    JNIEnv*, jobject, jlong);
JNIEXPORT void JNICALL Java_com_veltrano_lumenx_renderer_nativees2_Es2GeometryBuffers_setLiveImpl(
    JNIEnv*, jobject, jlong, jboolean);
JNIEXPORT void JNICALL
Java_com_veltrano_lumenx_renderer_nativees2_Es2GeometryBuffers_destroyImpl(JNIEnv*, jobject, jlong);
}

namespace geometrytest {

class GeometryGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        // The test thread never returns to Java, so its local references are dropped here.
        env->PushLocalFrame(64);
    }
    void TearDown() override {
        RenderManagerGLTest::TearDown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        env->PopLocalFrame(nullptr);
    }

    // A direct FloatBuffer (or IntBuffer) of count elements over memory the test owns.
    jobject directBuffer(void* memory, int count, const char* view) {
        jobject bytes = env->NewDirectByteBuffer(memory, static_cast<jlong>(count) * 4);
        jclass byteBuffer = env->FindClass("java/nio/ByteBuffer");
        const std::string signature =
            std::string("()Ljava/nio/") + (view[2] == 'F' ? "FloatBuffer;" : "IntBuffer;");
        jmethodID as = env->GetMethodID(byteBuffer, view, signature.c_str());
        jobject typed = env->CallObjectMethod(bytes, as);
        env->DeleteLocalRef(byteBuffer);
        env->DeleteLocalRef(bytes);
        return typed;
    }
    jobject floatBuffer(float* memory, int count) {
        return directBuffer(memory, count, "asFloatBuffer");
    }
    jobject intBuffer(int* memory, int count) { return directBuffer(memory, count, "asIntBuffer"); }
};

// GL_BUFFER_SIZE of a buffer name as GL reports it; -1 when the name is not a buffer.
inline GLint bufferSize(GLenum target, GLuint name) {
    if (!glIsBuffer(name)) return -1;
    const GLenum bindingQuery =
        target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING;
    GLint previous = 0;
    glGetIntegerv(bindingQuery, &previous);
    glBindBuffer(target, name);
    GLint size = -1;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    glBindBuffer(target, static_cast<GLuint>(previous));
    return size;
}

}  // namespace geometrytest
