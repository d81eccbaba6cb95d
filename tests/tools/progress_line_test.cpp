// The progress line: one measure, its count and its percentage of the same
// thing, or what the step does and its time; drawn only for a step longer
// than a moment, wiped when it ends and when the run is interrupted.
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/cli/progress_line.hpp"

namespace {

using host::ProgressMeasure;
using meshpatch::ProgressLine;
using namespace std::chrono_literals;

ProgressMeasure Counted(std::string what, std::int64_t done, std::int64_t total, std::string unit) {
    return {std::move(what), [done] { return done; }, total, std::move(unit)};
}

TEST(ProgressText, CountAndPercentageOfTheSameThing) {
    const struct {
        std::vector<ProgressMeasure> measures;
        const char* text;
    } cases[] = {
        {{Counted("Circle", 82878, 999998, "triangles")}, "Circle: 82878 of 999998 triangles (8%), 1.5 s"},
        {{Counted("Circle", 999997, 999998, "triangles")}, "Circle: 999997 of 999998 triangles (99%), 1.5 s"},
        // The first measure not complete; the last once all are.
        {{Counted("Comb", 30000, 30000, "points read"), Counted("Comb", 193, 29998, "triangles")},
         "Comb: 193 of 29998 triangles (0%), 1.5 s"},
        {{Counted("Comb", 300, 30000, "points read"), Counted("Comb", 0, 29998, "triangles")},
         "Comb: 300 of 30000 points read (1%), 1.5 s"},
        {{Counted("Comb", 4, 4, "points read"), Counted("Comb", 2, 2, "triangles")},
         "Comb: 2 of 2 triangles (100%), 1.5 s"},
        {{Counted("reading star.json", 12'345'678, 85'000'000, "bytes")},
         "reading star.json: 12.3 of 85.0 MB (14%), 1.5 s"},
        {{{"checking Star for crossing edges", {}, 0, {}}}, "checking Star for crossing edges, 1.5 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressLine::Text(c.measures, 1.5s), c.text);
}

TEST(ProgressText, LongNamesAreCutToOneLine) {
    const std::string name = "\xC3\xA9" + std::string(200, 'x');  // a two-byte character first
    const std::string text = ProgressLine::Text({Counted(name, 1, 2, "triangles")}, 0.5s);
    EXPECT_THAT(text, ::testing::StartsWith("\xC3\xA9xx"));
    EXPECT_THAT(text, ::testing::EndsWith("x...: 1 of 2 triangles (50%), 0.5 s"));
    EXPECT_EQ(text.size(), ProgressLine::kWidest + 1);  // 79 columns, one of them two bytes
}

TEST(ProgressLineDrawn, OnlyForALongStepAndWipedAtItsEnd) {
    ProgressLine line(true);
    ::testing::internal::CaptureStderr();
    line.Begin({Counted("Quick", 1, 2, "triangles")});
    line.End();
    line.Begin({{"checking Slow for crossing edges", {}, 0, {}}});
    std::this_thread::sleep_for(ProgressLine::kQuietStart + 2 * ProgressLine::kRefresh);
    line.End();
    const std::string drawn = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(drawn, ::testing::Not(::testing::HasSubstr("Quick")));
    EXPECT_THAT(drawn, ::testing::StartsWith("\rchecking Slow for crossing edges, 0."));
    // Wiped at the end: as many spaces as the widest line drawn.
    const std::size_t wipe = drawn.rfind('\r', drawn.size() - 2);
    ASSERT_NE(wipe, std::string::npos);
    EXPECT_EQ(drawn.substr(wipe), "\r" + std::string(drawn.find('\r', 1) - 1, ' ') + "\r");
}

}  // namespace
