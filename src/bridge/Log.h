// Logging to the Android log. Everything the library reports goes through loge_impl at error
// priority; the tag is a class name or a GL error-check label.
#pragma once

#include "math/Matrix3x3.h"
#include "math/Matrix4x4.h"
#include "math/Vector.h"

void loge_impl(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logd_impl(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints title, then the values four to a line (missing ones as 0); "NULL" for no values.
void loga_impl(const char* tag, const char* title, float* values, int count);

// Silent on purpose: kept so that debugging call sites compile without flooding the log.
void logm_impl(const char* tag, const char* title, matrix4x4 m);
void logm_impl(const char* tag, const char* title, matrix3x3 m);
void logv_impl(const char* tag, const char* title, vector2 v);
void logv_impl(const char* tag, const char* title, vector3 v);
void logv_impl(const char* tag, const char* title, vector4 v);
