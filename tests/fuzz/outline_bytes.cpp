/*
 * Turns any byte string into an outline, never rejecting one, so that each fuzz input gives a
 * target something to run on. DecodeOutline reads the header, then hands the same reader to
 * DecodePoints, which goes on from the second byte. The reader's position is the only shared
 * state, so the order of reads is the format: reading one byte more or less shifts the meaning of
 * all that follow.
 */
#include "tests/fuzz/outline_bytes.hpp"

#include <bit>
#include <iterator>
#include <limits>

namespace fuzz {

namespace {

using zan::Vector3;

constexpr double kEdgeValues[] = {
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::lowest(),
    std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    -0.0,
    1e31,  // the start bound of the searches
    -1e31,
    9.99e30,
    1e300,
    -1e300,
    1e-300,
    1e154,   // squares overflow
    1e-170,  // squares underflow
    0.1,
    1.0 / 3.0,
    9007199254740993.0,
    std::numeric_limits<double>::epsilon(),
    1.0 + std::numeric_limits<double>::epsilon(),
    1e15,
};

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return at_ >= size_; }
    // Past the end it gives 0 and stays there, so a point cut short is still completed; a missing
    // coordinate byte then decodes as -24.0, not 0.
    std::uint8_t Byte() { return AtEnd() ? 0 : data_[at_++]; }
    double Coordinate() {
        const std::uint8_t code = Byte();
        // Code 0 gives -24.0, 96 gives 0.0 and 0xBF gives 23.75, all exact in a double.
        if (code < 0xC0) return (static_cast<int>(code) - 96) / 4.0;
        // The 32 codes wrap around the 24 values: 0xD8 gives the first again.
        if (code < 0xE0) return kEdgeValues[(code - 0xC0) % std::size(kEdgeValues)];
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
        return std::bit_cast<double>(bits);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::vector<Vector3> DecodePoints(ByteReader& bytes, std::uint8_t flatAxis, std::size_t maxPoints) {
    std::vector<Vector3> points;
    while (!bytes.AtEnd() && points.size() < maxPoints) {
        const std::uint8_t kind = bytes.Byte();
        Vector3 point{};
        if (kind < 0x20 && !points.empty()) {
            point = points[bytes.Byte() % points.size()];
        } else if (kind < 0x40 && points.size() >= 2) {
            const Vector3& last = points.back();
            const Vector3& before = points[points.size() - 2];
            for (std::size_t axis = 0; axis < 3; ++axis) point[axis] = last[axis] + (last[axis] - before[axis]);
        } else {
            for (double& coordinate : point) coordinate = bytes.Coordinate();
        }
        // Applied after all three kinds, so the chosen coordinate is also 0 where it was decoded
        // as NaN or huge.
        if (flatAxis < 3) point[flatAxis] = 0.0;
        points.push_back(point);
    }
    return points;
}

}  // namespace

DecodedOutline DecodeOutline(const std::uint8_t* data, std::size_t size, std::size_t maxPoints) {
    ByteReader bytes(data, size);
    const std::uint8_t header = bytes.Byte();
    DecodedOutline outline;
    // The two bits can hold 3, which wraps to axis 0.
    outline.axis = (header >> 2 & 3) % 3;
    outline.points = DecodePoints(bytes, header & 3, maxPoints);
    return outline;
}

}  // namespace fuzz
