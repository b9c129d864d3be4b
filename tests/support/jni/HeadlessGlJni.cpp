// Lets JUnit tests own a headless GL ES 2.0 context on their thread, the way an Android
// activity owns its window surface: HeadlessGl.create() makes one current, destroy() ends it.
// Each thread has its own.
#include <jni.h>

#include "support/GlContext.h"

namespace {
// Per thread: a test may run two views, each with its own GL thread and context.
thread_local testsupport::GlContext* sContext = nullptr;
}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_veltrano_lumenx_testing_HeadlessGl_create(JNIEnv*, jclass,
                                                                              jint width,
                                                                              jint height) {
    delete sContext;
    sContext = new testsupport::GlContext(width, height);
    return sContext->valid() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_veltrano_lumenx_testing_HeadlessGl_destroy(JNIEnv*, jclass) {
    delete sContext;
    sContext = nullptr;
}

// RGBA bytes of the current framebuffer, bottom row first, as glReadPixels gives them.
JNIEXPORT jbyteArray JNICALL Java_com_veltrano_lumenx_testing_HeadlessGl_readPixels(
    JNIEnv* env, jclass, jint x, jint y, jint width, jint height) {
    jbyteArray pixels = env->NewByteArray(width * height * 4);
    jbyte* bytes = env->GetByteArrayElements(pixels, nullptr);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    env->ReleaseByteArrayElements(pixels, bytes, 0);
    return pixels;
}

// How many of the names 1..upTo the current context knows, by kind: textures, buffers,
// framebuffers, renderbuffers, programs, shaders.
JNIEXPORT jintArray JNICALL Java_com_veltrano_lumenx_testing_HeadlessGl_liveNames(JNIEnv* env,
                                                                                  jclass,
                                                                                  jint upTo) {
    jint counts[6] = {};
    for (GLuint name = 1; name <= static_cast<GLuint>(upTo); ++name) {
        counts[0] += glIsTexture(name) ? 1 : 0;
        counts[1] += glIsBuffer(name) ? 1 : 0;
        counts[2] += glIsFramebuffer(name) ? 1 : 0;
        counts[3] += glIsRenderbuffer(name) ? 1 : 0;
        counts[4] += glIsProgram(name) ? 1 : 0;
        counts[5] += glIsShader(name) ? 1 : 0;
    }
    jintArray out = env->NewIntArray(6);
    if (out != nullptr) env->SetIntArrayRegion(out, 0, 6, counts);
    return out;
}

JNIEXPORT jint JNICALL Java_com_veltrano_lumenx_testing_HeadlessGl_getError(JNIEnv*, jclass) {
    return static_cast<jint>(glGetError());
}

}  // extern "C"
