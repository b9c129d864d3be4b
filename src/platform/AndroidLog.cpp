/*
 * Passes a printf-style message to the Android log, with debug as the starting priority. The call
 * consumes args, so a caller needing them again must va_copy first.
 */
#include "platform/AndroidLog.h"

#include <android/log.h>

namespace platform {

void logFormatted(LogPriority priority, const char* tag, const char* format, va_list args) {
    int androidPriority = ANDROID_LOG_DEBUG;
    if (priority == LogPriority::Info) androidPriority = ANDROID_LOG_INFO;
    if (priority == LogPriority::Warn) androidPriority = ANDROID_LOG_WARN;
    if (priority == LogPriority::Error) androidPriority = ANDROID_LOG_ERROR;
    __android_log_vprint(androidPriority, tag, format, args);
}

}  // namespace platform
