/*
 * Turns printf-style variadic calls into va_list calls on the platform logger, each wrapper fixing
 * one priority, with the array printer built on the debug wrapper.
 */
#include "bridge/Log.h"

#include <cstdarg>

#include "platform/AndroidLog.h"

using platform::LogPriority;

void loge_impl(const char* tag, const char* format, ...) {
    va_list args;
    // Every va_start needs its va_end in the same function, so nothing may return between the two.
    va_start(args, format);
    platform::logFormatted(LogPriority::Error, tag, format, args);
    va_end(args);
}

void logw_impl(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::logFormatted(LogPriority::Warn, tag, format, args);
    va_end(args);
}

void logi_impl(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::logFormatted(LogPriority::Info, tag, format, args);
    va_end(args);
}

void logd_impl(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::logFormatted(LogPriority::Debug, tag, format, args);
    va_end(args);
}

void loga_impl(const char* tag, const char* title, float* values, int count) {
    logd_impl(tag, "%s\n", title);
    if (values == nullptr) {
        logd_impl("", "NULL\n");
        return;
    }
    // A count of 0 or less skips the loop, leaving the title alone in the log.
    for (int i = 0; i < count; i += 4) {
        float row[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The bound on i + k prevents reading past the array: with count 6, the second row takes
        // values[4] and values[5] and keeps two zeros.
        for (int k = 0; k < 4 && i + k < count; ++k) row[k] = values[i + k];
        logd_impl("", "%f  %f  %f  %f\n", row[0], row[1], row[2], row[3]);
    }
}
