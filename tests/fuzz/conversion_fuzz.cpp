// The conversion of a small outline decoded from the bytes, through the
// reference host. It must end with n - 2 triangles, each as two polygons of
// opposite windings whose corners are points of the outline, or with a
// ZanError; never a crash or a hang.
//
// Bytes: a header, then points until the bytes or 40 points run out. Header
// bit 0-1: the axis whose coordinate is 0 in every point (3: none). A point
// starts with a kind byte: below 0x20 a copy of an earlier point (the next
// byte picks which), below 0x40 the next point on the line through the last
// two, otherwise three coordinates. A coordinate byte below 0xC0 is a small
// number in quarter steps, below 0xE0 an edge value (NaN, infinities, huge,
// denormal, ...), otherwise the next 8 bytes are the double's bits.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "conversion/mdlMeshpatch.hpp"
#include "errors/error_record.hpp"
#include "host/framework/reference_host.hpp"
#include "plugin/framework.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/fuzz/fuzz_target.hpp"

namespace {

using zan::Vector3;

constexpr std::size_t kMaxPoints = 40;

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
    1e31,   // the start bound of the searches
    -1e31,
    9.99e30,
    1e300,
    -1e300,
    1e-300,
    1e154,  // squares overflow
    1e-170, // squares underflow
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
    std::uint8_t Byte() { return AtEnd() ? 0 : data_[at_++]; }
    double Coordinate() {
        const std::uint8_t code = Byte();
        if (code < 0xC0) return (static_cast<int>(code) - 96) / 4.0;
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

std::vector<Vector3> DecodeOutline(ByteReader& bytes) {
    const std::uint8_t flatAxis = bytes.Byte() & 3;
    std::vector<Vector3> points;
    while (!bytes.AtEnd() && points.size() < kMaxPoints) {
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
        if (flatAxis < 3) point[flatAxis] = 0.0;
        points.push_back(point);
    }
    return points;
}

// X, Y and Z bit for bit, so that NaN corners and -0 match the point they came from.
bool SameCoordinates(const double* a, const double* b) { return std::memcmp(a, b, 3 * sizeof(double)) == 0; }

void CheckSurface(const host::World& world, zan::EntityHandle group, const std::vector<Vector3>& points) {
    const auto& polygons = world.GetGroup(group).Polygons;
    const std::size_t n = points.size();
    fuzz::Require(polygons.size() == 2 * (n >= 3 ? n - 2 : 0), "n - 2 triangles, two polygons each");
    for (std::size_t i = 0; i < polygons.size(); i += 2) {
        const auto& front = world.GetPolygon(polygons[i]).Vertices;
        const auto& back = world.GetPolygon(polygons[i + 1]).Vertices;
        fuzz::Require(front.size() == 3 && back.size() == 3, "every polygon is a triangle");
        const auto corner = [&](const std::vector<zan::VertexHandle>& vertices, std::size_t k) {
            return world.GetVertex(vertices[k]).Record.data();
        };
        for (std::size_t k = 0; k < 3; ++k)
            fuzz::Require(std::any_of(points.begin(), points.end(),
                                      [&](const Vector3& point) { return SameCoordinates(corner(front, k), point.data()); }),
                          "every corner is a point of the outline");
        fuzz::Require(SameCoordinates(corner(front, 0), corner(back, 0)) &&
                          SameCoordinates(corner(front, 1), corner(back, 2)) &&
                          SameCoordinates(corner(front, 2), corner(back, 1)),
                      "the second polygon of a pair is the first one turned over");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader bytes(data, size);
    const std::vector<Vector3> points = DecodeOutline(bytes);
    auto world = std::make_shared<host::World>();
    const zan::EntityHandle track = world->AddTrack("Fuzz", points, true);
    world->Select(host::kSelectionTrack, track);
    const auto previous = zan::InstallFramework(std::make_shared<host::ReferenceFramework>(world));
    zan::ResetApartmentState();
    try {
        CheckSurface(*world, zan::ConvertTrackToPolygons(zan::Services(), track, zan::ShowInformationBox), points);
    } catch (const zan::ZanError&) {
        // A refused outline: the error is the result.
    }
    zan::ResetApartmentState();
    zan::InstallFramework(previous);
    return 0;
}
