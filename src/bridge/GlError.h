// GL error checks that turn a GL error into a pending com.veltrano.lumenx.GLException.
// The exception is only pending when a check returns: the native call runs on to its end, and
// when several errors occur in one call the last one is what the managed side sees.
#pragma once

#include <jni.h>

#include <atomic>

// Process-wide values, written when a render manager is constructed (on any view's thread: the
// VM is one per process, and the last render manager's profiling flag holds for all).
extern std::atomic<JavaVM*> _jvm;
extern std::atomic<bool> mEnableProfiler;
// Per thread: the name of an unnamed GL error.
extern thread_local char sErrorMsgBuf[50];

// Records the VM that exceptions are thrown into and whether GL errors are only logged.
void recordJavaVm(JNIEnv* env, bool enableProfiler);

// Reads one GL error; logs it under the label and throws it unless profiling is on.
void glErrorCheck(const char* label);
// Reads one GL error; logs it and throws only when asked. Returns 1 if there was an error.
int glErrorCheck(const char* label, bool throwOnError);

void throwGLException(const char* label, const char* errorName);
