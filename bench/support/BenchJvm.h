// A real JVM for the benchmarks that need a JNIEnv (the render manager records the Java VM for
// its GL error reports); created once, on first use, with no class path of its own.
#pragma once

#include <jni.h>

namespace benchsupport {

JNIEnv* benchJniEnv();

}  // namespace benchsupport
