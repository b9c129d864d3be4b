// Fixed-size float data across the boundary. A Java array shorter than the method reads leaves
// ArrayIndexOutOfBoundsException pending; the callers then return without using the values.
#pragma once

#include <jni.h>

// Reads count floats from the start of the array; false when the JVM refused (exception pending).
inline bool readFloats(JNIEnv* env, jfloatArray array, int count, float* out) {
    env->GetFloatArrayRegion(array, 0, count, out);
    return !env->ExceptionCheck();
}

inline void writeFloats(JNIEnv* env, jfloatArray array, int count, const float* values) {
    env->SetFloatArrayRegion(array, 0, count, values);
}
