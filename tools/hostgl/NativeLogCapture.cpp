/*
 * Collects log messages in a process-wide list: start() empties it and installs captureLine as the
 * logger, stop() puts the stderr logger back and moves the lines out.
 */
#include "NativeLogCapture.h"

#include <android/log.h>

namespace hostgl {
namespace {

std::vector<std::string> sLines;
bool sCapturing = false;

void captureLine(const __android_logger_data* data, const char* message) {
    std::string line = data->tag != nullptr ? data->tag : "";
    line += ": ";
    line += message != nullptr ? message : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    sLines.push_back(line);
}

}  // namespace

void NativeLogCapture::start() {
    sLines.clear();
    sCapturing = true;
    __android_log_set_logger(captureLine);
}

std::vector<std::string> NativeLogCapture::stop() {
    // Without a running capture the logger in place is left alone.
    if (sCapturing) __android_log_set_logger(__android_log_stderr_logger);
    sCapturing = false;
    std::vector<std::string> lines;
    lines.swap(sLines);
    return lines;
}

}  // namespace hostgl
