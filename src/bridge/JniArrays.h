// Managed arrays across the boundary. Every array a native takes is checked before it is used:
// a null array leaves NullPointerException pending, one shorter than the method needs
// IllegalArgumentException, and the helpers answer false; the caller then returns without
// using the values. A check made while an exception is already pending fails at once without
// calling the JVM, so a native can run its checks one after another.
#pragma once

#include <jni.h>

// True when the array is there and holds at least needed elements.
bool checkArray(JNIEnv* env, jarray array, jsize needed);

// Reads count floats from the start of the array; false when refused (exception pending).
inline bool readFloats(JNIEnv* env, jfloatArray array, int count, float* out) {
    if (!checkArray(env, array, count)) return false;
    env->GetFloatArrayRegion(array, 0, count, out);
    return !env->ExceptionCheck();
}

inline bool writeFloats(JNIEnv* env, jfloatArray array, int count, const float* values) {
    if (!checkArray(env, array, count)) return false;
    env->SetFloatArrayRegion(array, 0, count, values);
    return !env->ExceptionCheck();
}

inline bool writeInts(JNIEnv* env, jintArray array, int count, const jint* values) {
    if (!checkArray(env, array, count)) return false;
    env->SetIntArrayRegion(array, 0, count, values);
    return !env->ExceptionCheck();
}
