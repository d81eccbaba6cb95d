// What every world-file reader does alike: the byte-order mark, the check of
// each coordinate read, and progress while a long file is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/world_io.hpp"

namespace host {

std::string_view WithoutByteOrderMark(std::string_view text);

// Where a coordinate was read, for its messages.
struct TextPlace {
    std::size_t Line = 0;
    std::size_t Column = 0;
};

// Takes coordinates as the readers read them: refuses one that is not
// finite, and notes the first whose square the host cannot form.
class CoordinateCheck {
public:
    explicit CoordinateCheck(std::string_view fileName) : fileName_(fileName) {}

    // `value` as read from `text` at `place`; throws WorldFileError when it is NaN or infinite.
    double Take(double value, std::string_view text, const TextPlace& place);
    // At most one line: the first coordinate out of the host's range, and how many there are.
    std::vector<std::string> Warnings() const;

    static constexpr double kTiny = 1e-150;
    static constexpr double kHuge = 1e150;

private:
    std::string_view fileName_;
    std::size_t outOfRange_ = 0;
    std::string first_;  // the first such coordinate's text
    bool firstTiny_ = false;
    TextPlace firstPlace_;
};

// Calls `progress` at the start, each time reading has passed another
// kProgressStep bytes, and at the end.
class ProgressTicker {
public:
    ProgressTicker(const ReadingProgress& progress, std::size_t size) : progress_(progress), size_(size) {
        if (progress_) progress_(0, size_);
    }
    void At(std::size_t read) {
        if (read < next_ || !progress_) return;
        next_ = read + kProgressStep;
        progress_(read, size_);
    }
    void Done() {
        if (progress_) progress_(size_, size_);
    }

private:
    const ReadingProgress& progress_;
    std::size_t size_;
    std::size_t next_ = kProgressStep;
};

}  // namespace host
