// Holds back what the native libraries write to the Android log while a capture is on, so
// that a caller can turn an expected failure into one message of its own; off again, the
// log goes to stderr as before. One capture at a time per process.
#pragma once

#include <string>
#include <vector>

namespace hostgl {

class NativeLogCapture {
public:
    static void start();
    // Ends the capture and hands over the lines, each "tag: text" without a line break.
    static std::vector<std::string> stop();
};

}  // namespace hostgl
