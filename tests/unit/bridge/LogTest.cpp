// The log functions through the real Android log library, captured with its logger hook.
#include <gtest/gtest.h>

#include "bridge/Log.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

TEST(Log, ErrorAndDebugPriorities) {
    LogCapture log;
    loge_impl("RenderManager", "value %d", 7);
    logd_impl("Tag", "%s", "text");
    // Comparing the whole list also fails on an extra or reordered line, not only on a wrong
    // priority, tag or text.
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "RenderManager", "value 7"},
                                                 {LogCapture::kDebug, "Tag", "text"}}));
}

TEST(Log, ArrayPrintsFourPerLinePaddedWithZeros) {
    LogCapture log;
    // Five values are one more than a row holds, so the second row shows 5 and then three zeros
    // that are not in the array.
    float values[5] = {1, 2, 3, 4, 5};
    loga_impl("T", "title", values, 5);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{
                               {LogCapture::kDebug, "T", "title\n"},
                               {LogCapture::kDebug, "", "1.000000  2.000000  3.000000  4.000000\n"},
                               {LogCapture::kDebug, "", "5.000000  0.000000  0.000000  0.000000\n"},
                           }));
}

TEST(Log, ArrayWithoutValuesPrintsNull) {
    LogCapture log;
    loga_impl("T", "title", nullptr, 4);
    // A fatal check: with fewer than two lines the test ends here, before lines()[1] could index
    // past the end.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].text, "NULL\n");
}

}  // namespace
