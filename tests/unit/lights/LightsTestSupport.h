// Real JVM arrays for calling the lights' natives directly, as the managed side would.
#pragma once

#include <jni.h>

#include <vector>

namespace lightstest {

inline jfloatArray floatArray(JNIEnv* env, std::vector<float> values) {
    jfloatArray array = env->NewFloatArray(static_cast<jsize>(values.size()));
    env->SetFloatArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return array;
}

inline std::vector<float> contents(JNIEnv* env, jfloatArray array) {
    std::vector<float> values(env->GetArrayLength(array));
    env->GetFloatArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return values;
}

}  // namespace lightstest
