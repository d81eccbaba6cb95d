// Outlines decoded from fuzz bytes, for the conversion's targets.
//
// Bytes: a header, then points until the bytes or `maxPoints` points run out.
// Header bits 0-1: the axis whose coordinate is 0 in every point (3: none);
// bits 2-3: an axis for targets that take one. A point starts with a kind
// byte: below 0x20 a copy of an earlier point (the next byte picks which),
// below 0x40 the next point on the line through the last two, otherwise three
// coordinates. A coordinate byte below 0xC0 is a small number in quarter
// steps, below 0xE0 an edge value (NaN, infinities, huge, denormal, ...),
// otherwise the next 8 bytes are the double's bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "contract/host_services.hpp"

namespace fuzz {

struct DecodedOutline {
    std::vector<zan::Vector3> points;
    std::int32_t axis = 0;  // 0 to 2, from header bits 2-3
};

DecodedOutline DecodeOutline(const std::uint8_t* data, std::size_t size, std::size_t maxPoints);

}  // namespace fuzz
