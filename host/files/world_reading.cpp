/*
 * Filters what the readers take from a world file. A leading UTF-8 mark is dropped, and
 * CoordinateCheck throws at once on a non-finite coordinate but only counts one outside 1e-150 to
 * 1e150. Warnings turns that count into at most one line, so it gives the full count only after
 * the last Take.
 */
#include "host/files/world_reading.hpp"

#include <cmath>

#include "host/files/file_error.hpp"

namespace host {

std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return text.starts_with(mark) ? text.substr(mark.size()) : text;
}

double CoordinateCheck::Take(double value, std::string_view text, const TextPlace& place) {
    if (!std::isfinite(value))
        ThrowFileError(fileName_, place.Line, place.Column, QuotedShort(text) + " is not a finite number");
    const double magnitude = std::fabs(value);
    // The increment stands last, so it runs only for values out of range: 1e-200 then 1e200 counts
    // 2 and keeps 1e-200.
    if (value != 0.0 && (magnitude < kTiny || magnitude > kHuge) && outOfRange_++ == 0) {
        first_ = text;
        firstTiny_ = magnitude < kTiny;
        firstPlace_ = place;
    }
    return value;
}

std::vector<std::string> CoordinateCheck::Warnings() const {
    if (outOfRange_ == 0) return {};
    const std::string place = std::string(fileName_) + ':' + std::to_string(firstPlace_.Line) + ':' +
                              std::to_string(firstPlace_.Column);
    const std::string others = outOfRange_ == 1 ? "" : " (and " + std::to_string(outOfRange_ - 1) + " more)";
    return {place + ": warning: coordinate " + QuotedShort(first_) + others +
            (firstTiny_ ? " is nonzero and below 1e-150 in magnitude: the host's squared lengths underflow"
                        : " is above 1e150 in magnitude: the host's squared lengths overflow") +
            ", and the angles it computes from them are meaningless"};
}
}  // namespace host
