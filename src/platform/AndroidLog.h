// The one door to the Android log library. Nothing else in the tree includes the platform
// header; on the host the same library (Debian's liblog) prints to stderr by default.
#pragma once

#include <cstdarg>

namespace platform {

enum class LogPriority { Debug, Info, Warn, Error };

void logFormatted(LogPriority priority, const char* tag, const char* format, va_list args);

}  // namespace platform
