// Logging to the Android log. Everything the library reports goes through loge_impl at error
// priority; the tag is a class name or a GL error-check label. logi_impl is for the rare
// once-per-process note that is no fault (how the driver is used); logw_impl for a line the
// library adds about a use that works but surely is not what the app meant (a frame that
// draws nothing).
#pragma once

void loge_impl(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logw_impl(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logi_impl(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logd_impl(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints title, then the values four to a line (missing ones as 0); "NULL" for no values.
void loga_impl(const char* tag, const char* title, float* values, int count);
