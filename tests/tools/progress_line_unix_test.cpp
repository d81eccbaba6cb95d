// What only a POSIX system has: the line wiped by the signal's handler.
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "host/files/interruption.hpp"
#include "tools/cli/progress_line.hpp"

namespace {

using meshpatch::ProgressLine;

TEST(ProgressLineDrawn, InterruptionWipesTheLine) {
    EXPECT_EXIT(
        {
            host::interruption::Install();
            ProgressLine line(true);
            line.Begin({{"Star", [] { return 5; }, 10, "triangles"}});
            std::this_thread::sleep_for(ProgressLine::kQuietStart + 2 * ProgressLine::kRefresh);
            std::raise(SIGINT);
        },
        ::testing::KilledBySignal(SIGINT), "Star: 5 of 10 triangles \\(50%\\), [0-9.]+ s *\r +\r$");
}

}  // namespace
