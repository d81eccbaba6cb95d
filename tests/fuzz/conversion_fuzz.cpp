// The conversion of an outline decoded from the bytes, through the
// reference host. It must end with n - 2 triangles, each as two polygons of
// opposite windings whose corners are points of the outline, or with a
// ZanError; never a crash or a hang.
//
// The bytes are decoded as tests/fuzz/outline_bytes.hpp tells.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "conversion/mdlMeshpatch.hpp"
#include "errors/error_record.hpp"
#include "host/framework/reference_host.hpp"
#include "plugin/framework.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/fuzz/fuzz_target.hpp"
#include "tests/fuzz/outline_bytes.hpp"

namespace {

using zan::Vector3;

// Up to a few thousand points: long outlines reach the searches' and the
// parts' bookkeeping that small ones never do.
constexpr std::size_t kMaxPoints = 3000;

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
        const auto corner = [&](const host::VertexHandles& vertices, std::size_t k) {
            return world.GetVertex(vertices[k]).Record.data();
        };
        for (std::size_t k = 0; k < 3; ++k)
            fuzz::Require(
                std::any_of(points.begin(), points.end(),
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
    const std::vector<Vector3> points = fuzz::DecodeOutline(data, size, kMaxPoints).points;
    auto world = std::make_shared<host::World>();
    const zan::EntityHandle track = world->AddTrack("Fuzz", points, true);
    world->Select(host::kSelectionTrack, track);
    const auto previous = zan::InstallFramework(std::make_shared<host::ReferenceFramework>(world));
    const zan::ApartmentLease apartment;  // a fresh state, ended with the conversion
    try {
        CheckSurface(*world, zan::ConvertTrackToPolygons(zan::Services(), track, zan::ShowInformationBox), points);
    } catch (const zan::ZanError&) {
        // A refused outline: the error is the result.
    }
    zan::InstallFramework(previous);
    return 0;
}
