/*
 * The logger hook takes a plain function with no user data, so captureLogger finds its destination
 * through the file-wide sSink, which the constructor points at the capture's own lines. sSinkMutex
 * guards appends and snapshots across threads.
 */
#include "support/LogCapture.h"

#include <android/log.h>

#include <mutex>
#include <ostream>

namespace testsupport {
namespace {

LogCapture* sActive = nullptr;
std::vector<LogLine>* sSink = nullptr;
// Lines may come from every GL thread of a test at once.
std::mutex sSinkMutex;

void captureLogger(const __android_logger_data* data, const char* message) {
    std::lock_guard<std::mutex> lock(sSinkMutex);
    // A logger call already under way when the capture ends finds no sink and drops its line.
    if (sSink == nullptr) return;
    sSink->push_back({data->priority, data->tag ? data->tag : "", message ? message : ""});
}

}  // namespace

LogCapture::LogCapture() {
    sActive = this;
    sSink = &mLines;
    __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
    __android_log_set_logger(captureLogger);
}

LogCapture::~LogCapture() {
    // A capture that a newer one has replaced leaves the hook and sink alone, as they now serve
    // the newer one.
    if (sActive == this) {
        __android_log_set_logger(__android_log_stderr_logger);
        std::lock_guard<std::mutex> lock(sSinkMutex);
        sActive = nullptr;
        sSink = nullptr;
    }
}

std::vector<LogLine> LogCapture::snapshot() const {
    std::lock_guard<std::mutex> lock(sSinkMutex);
    return mLines;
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
