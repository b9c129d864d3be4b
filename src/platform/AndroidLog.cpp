#include "platform/AndroidLog.h"

#include <android/log.h>

namespace platform {

void logFormatted(LogPriority priority, const char* tag, const char* format, va_list args) {
    const int androidPriority =
        priority == LogPriority::Error ? ANDROID_LOG_ERROR : ANDROID_LOG_DEBUG;
    __android_log_vprint(androidPriority, tag, format, args);
}

}  // namespace platform
