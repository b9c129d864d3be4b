// One real JVM per test process, created on first use through the invocation API with the
// built peer jar on its class path, so that arrays, strings, global references, callbacks and
// pending exceptions in native tests are the JVM's own.
#pragma once

#include <jni.h>

#include <string>

namespace testsupport {

// The calling thread's JNIEnv (the thread that first asks creates the VM).
JNIEnv* jniEnv();
JavaVM* javaVm();

// Clears a pending exception and returns "Class: message", or "" when none was pending.
std::string takePendingException(JNIEnv* env);

}  // namespace testsupport
