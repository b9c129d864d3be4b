/*
 * Raises Java exceptions by class name and maps the C++ exception in flight to one of them.
 */
#include "bridge/JniBoundary.h"

#include <exception>
#include <new>

void throwJavaException(JNIEnv* env, const char* className, const char* message) {
    // FindClass and ThrowNew must not be called while an exception is pending.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
    jclass type = env->FindClass(className);
    if (type == nullptr) return;
    env->ThrowNew(type, message);
    env->DeleteLocalRef(type);
}

void throwCurrentExceptionToJava(JNIEnv* env) noexcept {
    try {
        // Rethrows the handled exception so its type can be matched here; with none being handled
        // this would terminate the process.
        throw;
    } catch (const std::bad_alloc& e) {
        throwJavaException(env, "java/lang/OutOfMemoryError", e.what());
    } catch (const std::exception& e) {
        throwJavaException(env, "java/lang/IllegalStateException", e.what());
    } catch (...) {
        throwJavaException(env, "java/lang/IllegalStateException", "unknown native exception");
    }
}
