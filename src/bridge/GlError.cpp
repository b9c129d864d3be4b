#include "bridge/GlError.h"

#include <GLES2/gl2.h>

#include <cstdio>

#include "bridge/Log.h"

std::atomic<JavaVM*> _jvm{nullptr};
std::atomic<bool> mEnableProfiler{false};
// An array per thread rather than a heap block: it can never be missing, so the "Unknown GL
// Error" fallback is not needed, and two GL threads naming errors at once do not write over
// each other's message.
thread_local char sErrorMsgBuf[50];

namespace {

const char* nameGlError(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM\n";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE\n";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION\n";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY\n";
        default:
            snprintf(sErrorMsgBuf, sizeof sErrorMsgBuf, "GL ERROR 0x%X", error);
            return sErrorMsgBuf;
    }
}

// Returns the error's name after logging it, or null when GL reports no error.
const char* readAndLogGlError(const char* label) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return nullptr;
    const char* name = nameGlError(error);
    loge_impl(label, "%s", name);
    return name;
}

}  // namespace

void recordJavaVm(JNIEnv* env, bool enableProfiler) {
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    _jvm.store(vm);
    mEnableProfiler.store(enableProfiler, std::memory_order_relaxed);
}

void glErrorCheck(const char* label) {
    const char* name = readAndLogGlError(label);
    if (name != nullptr && !mEnableProfiler.load(std::memory_order_relaxed)) {
        throwGLException(label, name);
    }
}

int glErrorCheck(const char* label, bool throwOnError) {
    const char* name = readAndLogGlError(label);
    if (name == nullptr) return 0;
    if (throwOnError) throwGLException(label, name);
    return 1;
}

void throwGLException(const char* label, const char* errorName) {
    // Before any render manager recorded the VM there is nobody to throw to: the error is
    // already in the log, which is all that can be done.
    JavaVM* vm = _jvm.load();
    if (vm == nullptr) return;
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    jclass exceptionClass = env->FindClass("com/veltrano/lumenx/GLException");
    if (exceptionClass == nullptr) return;
    char message[256];
    snprintf(message, sizeof message, "GL_ERROR %s %s\n", label, errorName);
    env->ThrowNew(exceptionClass, message);
    env->DeleteLocalRef(exceptionClass);
}
