// The conversion's triangulation against the reference model that makes
// every check the conversion makes in the plainest way
// (tests/support/unmended_triangulation, Checks::All): on any outline and
// axis both give the same triangles in the same order, or both fail, huge,
// tiny and non-finite coordinates too, where the host's own arithmetic
// overflows or underflows.
//
// The bytes are decoded as tests/fuzz/outline_bytes.hpp tells, the axis from
// the header.
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "conversion/mdlMeshpatch.hpp"
#include "errors/error_record.hpp"
#include "host/framework/reference_host.hpp"
#include "plugin/framework.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/fuzz/fuzz_target.hpp"
#include "tests/fuzz/outline_bytes.hpp"
#include "tests/support/unmended_triangulation.hpp"

namespace {

using zan::Vector3;

// The model asks the host about every point for every tip: a few hundred points keep a run short.
constexpr std::size_t kMaxPoints = 200;

using Triangle = std::array<Vector3, 3>;

bool SameTriangle(const Triangle& t, const Triangle& u) { return std::memcmp(t.data(), u.data(), sizeof t) == 0; }

// The conversion's triangles, each the first polygon of its pair; empty when it failed.
std::optional<std::vector<Triangle>> Converted(const std::vector<Vector3>& points, std::int32_t axis) {
    auto world = std::make_shared<host::World>();
    const auto previous = zan::InstallFramework(std::make_shared<host::ReferenceFramework>(world));
    const zan::ApartmentLease apartment;  // a fresh state, ended with the conversion
    std::optional<std::vector<Triangle>> triangles;
    try {
        const zan::EntityHandle group = zan::Services().CreateGroup("Outline_2_Pols");
        zan::BiLinkList outline(zan::ShowInformationBox);
        for (std::size_t k = 1; k <= points.size(); ++k) outline.Append(static_cast<std::int32_t>(k));
        zan::TriangulatePolygon(zan::Services(), points, outline, group, axis);
        triangles.emplace();
        const auto& polygons = world->GetGroup(group).Polygons;
        for (std::size_t i = 0; i < polygons.size(); i += 2) {
            Triangle t{};
            const auto& vertices = world->GetPolygon(polygons[i]).Vertices;
            fuzz::Require(vertices.size() == 3, "every polygon is a triangle");
            for (std::size_t c = 0; c < 3; ++c)
                std::memcpy(t[c].data(), world->GetVertex(vertices[c]).Record.data(), sizeof t[c]);
            triangles->push_back(t);
        }
    } catch (const zan::ZanError&) {
        triangles.reset();
    }
    zan::InstallFramework(previous);
    return triangles;
}

std::optional<std::vector<Triangle>> Modelled(const std::vector<Vector3>& points, std::int32_t axis) {
    auto world = std::make_shared<host::World>();
    host::ReferenceHostServices arithmetic(world);
    try {
        std::vector<Triangle> triangles;
        for (const auto& t : zan::testing::UnmendedTriangulation(points, axis, arithmetic, zan::testing::Checks::All))
            triangles.push_back({points[t[0] - 1], points[t[1] - 1], points[t[2] - 1]});
        return triangles;
    } catch (const std::domain_error&) {
    } catch (const zan::ZanError&) {
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::DecodedOutline outline = fuzz::DecodeOutline(data, size, kMaxPoints);
    if (outline.points.size() < 3) return 0;
    const auto converted = Converted(outline.points, outline.axis);
    const auto modelled = Modelled(outline.points, outline.axis);
    fuzz::Require(converted.has_value() == modelled.has_value(), "both fail or neither");
    if (!converted) return 0;
    fuzz::Require(converted->size() == modelled->size(), "as many triangles");
    for (std::size_t i = 0; i < converted->size(); ++i)
        fuzz::Require(SameTriangle((*converted)[i], (*modelled)[i]), "the same triangles in the same order");
    return 0;
}
