// Captures what the library writes to the Android log, through liblog's own logger hook,
// for as long as the object lives; restores the stderr logger afterwards.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct LogLine {
    int priority;  // android_LogPriority value
    std::string tag;
    std::string text;
    bool operator==(const LogLine& o) const {
        return priority == o.priority && tag == o.tag && text == o.text;
    }
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return mLines; }
    // A copy taken under the capture's lock, for lines logged on other threads meanwhile.
    std::vector<LogLine> snapshot() const;
    void clear() { mLines.clear(); }
    // True when some captured line has exactly this tag and text (any priority).
    bool contains(const std::string& tag, const std::string& text) const;

    static constexpr int kError = 6;  // ANDROID_LOG_ERROR
    static constexpr int kWarn = 5;   // ANDROID_LOG_WARN
    static constexpr int kInfo = 4;   // ANDROID_LOG_INFO
    static constexpr int kDebug = 3;  // ANDROID_LOG_DEBUG

private:
    std::vector<LogLine> mLines;
};

void PrintTo(const LogLine& line, std::ostream* os);

}  // namespace testsupport
