/*
 * Decides whether a managed array can be used and leaves a Java exception pending when it cannot.
 */
#include "bridge/JniArrays.h"

#include <cstdio>

#include "bridge/JniBoundary.h"

bool checkArray(JNIEnv* env, jarray array, jsize needed) {
    // throwJavaException would clear an exception already pending, so leaving here preserves the
    // one from the first failed check.
    if (env->ExceptionCheck()) return false;
    if (array == nullptr) {
        throwJavaException(env, "java/lang/NullPointerException", "array is null");
        return false;
    }
    const jsize length = env->GetArrayLength(array);
    if (length >= needed) return true;
    char message[96];
    snprintf(message, sizeof(message), "array of %d elements where %d are needed",
             static_cast<int>(length), static_cast<int>(needed));
    throwJavaException(env, "java/lang/IllegalArgumentException", message);
    return false;
}
