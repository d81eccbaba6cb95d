#include "tools/cli/progress_line.hpp"

#include <algorithm>
#include <cstdio>

namespace meshpatch {

double ShareOfWorkDone(long triangles, long trianglesMade) {
    if (triangles <= 0) return 1.0;
    const double left = static_cast<double>(std::clamp(triangles - trianglesMade, 0L, triangles)) /
                        static_cast<double>(triangles);
    return 1.0 - left * left;
}

ProgressLine::ProgressLine(std::string label, long triangles, const std::atomic<std::int64_t>& polygonsAdded)
    : label_(std::move(label)), triangles_(triangles), polygonsAdded_(polygonsAdded), thread_([this] { Run(); }) {}

ProgressLine::~ProgressLine() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_one();
    thread_.join();
    if (drawnWidth_ > 0) std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawnWidth_), "");
    std::fflush(stderr);
}

void ProgressLine::Run() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    if (stop_.wait_for(lock, kQuietStart, [this] { return stopping_; })) return;
    do {
        Draw(std::chrono::steady_clock::now() - start);
    } while (!stop_.wait_for(lock, kRefresh, [this] { return stopping_; }));
}

void ProgressLine::Draw(std::chrono::steady_clock::duration elapsed) {
    const long done = polygonsAdded_.load(std::memory_order_relaxed) / 2;
    const double share = ShareOfWorkDone(triangles_, done);
    const double seconds = std::chrono::duration<double>(elapsed).count();
    char line[256];
    const int width = std::snprintf(line, sizeof line, "%s: %.0f%% (%ld of %ld triangles), %.1f s", label_.c_str(),
                                    100 * share, done, triangles_, seconds);
    std::fprintf(stderr, "\r%s", line);
    std::fflush(stderr);
    if (width > 0) drawnWidth_ = std::max(drawnWidth_, std::min(static_cast<std::size_t>(width), sizeof line - 1));
}

}  // namespace meshpatch
