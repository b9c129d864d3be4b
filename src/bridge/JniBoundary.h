// The one place where C++ exceptions stop on their way out of a JNI method. Library code throws
// none of its own, but `new`, the standard containers and std::string do, and an exception that
// unwinds into the JVM ends the process. wrapJni runs a method's body and turns
// std::bad_alloc into a pending java.lang.OutOfMemoryError, anything else into a pending
// java.lang.IllegalStateException; the method then returns the zero value of its type.
#pragma once

#include <jni.h>

#include <type_traits>

// Leaves a new exception of the class pending, replacing (and describing) one already pending,
// as the GL error path does. A class that cannot be found leaves the JVM's own error pending.
void throwJavaException(JNIEnv* env, const char* className, const char* message);

// Must be called from inside a catch handler: maps the exception being handled.
void throwCurrentExceptionToJava(JNIEnv* env) noexcept;

template <class Body>
auto wrapJni(JNIEnv* env, Body&& body) noexcept -> decltype(body()) {
    using Result = decltype(body());
    try {
        return body();
    } catch (...) {
        throwCurrentExceptionToJava(env);
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}
