/*
 * Routes liblog's process-wide logger into the newest LogCapture through static pointers, which
 * the hook needs because it is a plain function. A second capture takes the lines over from the
 * first.
 */
#include "support/LogCapture.h"

#include <android/log.h>

#include <ostream>

namespace testsupport {
namespace {

LogCapture* sActive = nullptr;
std::vector<LogLine>* sSink = nullptr;

void captureLogger(const __android_logger_data* data, const char* message) {
    if (sSink == nullptr) return;
    sSink->push_back({data->priority, data->tag ? data->tag : "", message ? message : ""});
}

}  // namespace

LogCapture::LogCapture() {
    sActive = this;
    sSink = &mLines;
    // Lets debug and verbose lines reach the hook; the destructor leaves this threshold as it is.
    __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
    __android_log_set_logger(captureLogger);
}

LogCapture::~LogCapture() {
    // A capture that was replaced leaves the hook to its successor.
    if (sActive == this) {
        __android_log_set_logger(__android_log_stderr_logger);
        sActive = nullptr;
        sSink = nullptr;
    }
}

bool LogCapture::contains(const std::string& tag, const std::string& text) const {
    for (const LogLine& line : mLines) {
        if (line.tag == tag && line.text == text) return true;
    }
    return false;
}

void PrintTo(const LogLine& line, std::ostream* os) {
    *os << "{" << line.priority << ", \"" << line.tag << "\", \"" << line.text << "\"}";
}

}  // namespace testsupport
