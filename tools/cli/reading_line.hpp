// A line on the error stream while a long world file is read, fed by the
// reader's progress reports on the main thread: quiet for the first moment,
// so that small files print nothing, and wiped when the reading ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "host/files/world_io.hpp"

namespace meshpatch {

class ReadingLine {
public:
    // With `show` false the line stays silent (the error stream is no terminal).
    explicit ReadingLine(bool show) : show_(show) {}
    ~ReadingLine() { Wipe(); }
    ReadingLine(const ReadingLine&) = delete;
    ReadingLine& operator=(const ReadingLine&) = delete;

    // The reports for host::ReadingWatch::Progress; this line must outlive them.
    host::ReadingProgress Progress();
    void Wipe();

    static constexpr std::chrono::milliseconds kQuietStart{500};
    static constexpr std::chrono::milliseconds kRefresh{200};

private:
    void Report(std::size_t read, std::size_t size);

    bool show_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drawn_;
    std::size_t drawnWidth_ = 0;
};

}  // namespace meshpatch
