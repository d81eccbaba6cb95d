// A line on the error stream that tells how far a long conversion has got,
// from counters the host raises as the plug-in works. The plug-in runs on the
// main thread; this line is drawn by a thread of its own, which stays silent
// for the first moment so that quick conversions print nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace meshpatch {

// The share of a conversion's work done, from 0 to 1. Each cut looks at the
// whole outline it is cut from, so cutting the r triangles still to make ear
// by ear costs some r^2 / 2, and a conversion of t triangles t^2 / 2: the
// share done is 1 - (r / t)^2. Splits leave smaller outlines and less work,
// so the share rises faster near the end rather than stalling.
double ShareOfWorkDone(long triangles, long trianglesMade);

class ProgressLine {
public:
    // `polygonsAdded` counts two polygons per triangle, of `triangles` in all.
    ProgressLine(std::string label, long triangles, const std::atomic<std::int64_t>& polygonsAdded);
    ~ProgressLine();  // stops and wipes the line
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    static constexpr std::chrono::milliseconds kQuietStart{500};
    static constexpr std::chrono::milliseconds kRefresh{200};

private:
    void Run();
    void Draw(std::chrono::steady_clock::duration elapsed);

    std::string label_;
    long triangles_;
    const std::atomic<std::int64_t>& polygonsAdded_;
    std::size_t drawnWidth_ = 0;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace meshpatch
