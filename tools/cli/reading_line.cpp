/*
 * Turns the reader's byte counts into a stderr line, redrawn at most once per kRefresh after a
 * quiet start. A report of 0 restarts the clock, and one that reaches the size wipes the line.
 */
#include "tools/cli/reading_line.hpp"

#include <algorithm>
#include <cstdio>

namespace meshpatch {

host::ReadingProgress ReadingLine::Progress() {
    return [this](std::size_t read, std::size_t size) { Report(read, size); };
}

void ReadingLine::Report(std::size_t read, std::size_t size) {
    if (read == 0) start_ = std::chrono::steady_clock::now();  // each file of a session starts quiet
    // An empty file ends here on its first report, 0 of 0.
    if (read >= size) return Wipe();
    const auto now = std::chrono::steady_clock::now();
    if (!show_ || read == 0 || now - start_ < kQuietStart || now - drawn_ < kRefresh) return;
    drawn_ = now;
    const int width = std::fprintf(stderr, "\rreading the world file: %.0f of %.0f MB", static_cast<double>(read) / 1e6,
                                   static_cast<double>(size) / 1e6);
    std::fflush(stderr);
    // The count fprintf returns includes the "\r", which takes no column: 36 for "reading the
    // world file: 12 of 85 MB" means 35 columns. It is negative on failure, and the old width then
    // stays.
    if (width > 0) drawnWidth_ = std::max(drawnWidth_, static_cast<std::size_t>(width - 1));
}

void ReadingLine::Wipe() {
    if (drawnWidth_ == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawnWidth_), "");
    std::fflush(stderr);
    drawnWidth_ = 0;
}

}  // namespace meshpatch
