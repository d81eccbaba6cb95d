// The conversion's triangulation against the reference model that makes
// every check the conversion makes in the plainest way
// (tests/support/reference_triangulation, Checks::Every): on any outline and
// axis both give the same triangles in the same order, or both fail, huge,
// tiny and non-finite coordinates too, where the host's own arithmetic
// overflows or underflows. Both run on the reference host and on one whose
// angles and distances are off by what the conversion allows
// (tests/support/perturbed_host.hpp), seeded from the bytes: a question the
// conversion leaves unasked must not be one whose answer mattered. So does
// the driver's facing from its own sum of corner normals.
//
// The bytes are decoded as tests/fuzz/outline_bytes.hpp tells, the axis from
// the header.
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "conversion/facing_axis.hpp"
#include "conversion/mdlMeshpatch.hpp"
#include "errors/error_record.hpp"
#include "host/framework/reference_host.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/fuzz/fuzz_target.hpp"
#include "tests/fuzz/outline_bytes.hpp"
#include "tests/support/perturbed_host.hpp"
#include "tests/support/reference_triangulation.hpp"

namespace {

using zan::Vector3;

// The model asks the host about every point for every tip: a few hundred points keep a run short.
constexpr std::size_t kMaxPoints = 200;

using Triangle = std::array<Vector3, 3>;

bool SameTriangle(const Triangle& t, const Triangle& u) { return std::memcmp(t.data(), u.data(), sizeof t) == 0; }

// The conversion's triangles, each the first polygon of its pair; empty when it failed.
std::optional<std::vector<Triangle>> Converted(const std::vector<Vector3>& points, std::int32_t axis,
                                               std::uint64_t seed) {
    auto world = std::make_shared<host::World>();
    const auto host = zan::testing::ReferenceOrPerturbedHost(world, seed);
    try {
        const zan::EntityHandle group = host->CreateGroup("Outline_2_Pols");
        zan::BiLinkList outline(zan::ShowInformationBox);
        for (std::size_t k = 1; k <= points.size(); ++k) outline.Append(static_cast<std::int32_t>(k));
        zan::TriangulatePolygon(*host, points, outline, group,
                                {axis, zan::IsCleanRing(zan::ProjectedRing(points, axis))});
        std::vector<Triangle> triangles;
        const auto& polygons = world->GetGroup(group).Polygons;
        for (std::size_t i = 0; i < polygons.size(); i += 2) {
            Triangle t{};
            const auto& vertices = world->GetPolygon(polygons[i]).Vertices;
            fuzz::Require(vertices.size() == 3, "every polygon is a triangle");
            for (std::size_t c = 0; c < 3; ++c)
                std::memcpy(t[c].data(), world->GetVertex(vertices[c]).Record.data(), sizeof t[c]);
            triangles.push_back(t);
        }
        return triangles;
    } catch (const zan::ZanError&) {
    }
    return std::nullopt;
}

std::optional<std::vector<Triangle>> Modelled(const std::vector<Vector3>& points, std::int32_t axis,
                                              std::uint64_t seed) {
    auto world = std::make_shared<host::World>();
    const auto host = zan::testing::ReferenceOrPerturbedHost(world, seed);
    try {
        std::vector<Triangle> triangles;
        for (const auto& t : zan::testing::ReferenceTriangulation(points, axis, *host, zan::testing::Checks::Every))
            triangles.push_back({points[t[0] - 1], points[t[1] - 1], points[t[2] - 1]});
        return triangles;
    } catch (const std::domain_error&) {
    } catch (const zan::ZanError&) {
    }
    return std::nullopt;
}

void ExpectSame(const std::vector<Vector3>& points, std::int32_t axis, std::uint64_t seed) {
    const auto converted = Converted(points, axis, seed);
    const auto modelled = Modelled(points, axis, seed);
    fuzz::Require(converted.has_value() == modelled.has_value(), "both fail or neither");
    if (!converted) return;
    fuzz::Require(converted->size() == modelled->size(), "as many triangles");
    for (std::size_t i = 0; i < converted->size(); ++i)
        fuzz::Require(SameTriangle((*converted)[i], (*modelled)[i]), "the same triangles in the same order");
}

// Where the driver's own sum of corner normals decides, its facing is the one
// the host's own sum gives.
void ExpectSameFacing(const std::vector<Vector3>& points, std::uint64_t seed) {
    const auto host = zan::testing::ReferenceOrPerturbedHost(std::make_shared<host::World>(), seed);
    const auto proven = zan::ProvenCornerNormals(points, *host);
    if (!proven) return;
    const zan::SummedNormals summed = zan::SumCornerNormals(points, *host);
    const zan::FacingAxis ours = zan::ChooseFacing(points, proven->unitNormalSum, proven->axis);
    const zan::FacingAxis hosts = zan::ChooseFacing(points, summed.unitNormalSum, summed.axis);
    fuzz::Require(ours.axis == hosts.axis && ours.clean == hosts.clean, "the facing of the host's own sum");
}

// A seed for the perturbed host from the bytes, never 0 (the reference host).
std::uint64_t SeedOf(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3u;
    return h | 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::DecodedOutline outline = fuzz::DecodeOutline(data, size, kMaxPoints);
    if (outline.points.size() < 3) return 0;
    ExpectSame(outline.points, outline.axis, 0);
    ExpectSame(outline.points, outline.axis, SeedOf(data, size));
    ExpectSameFacing(outline.points, 0);
    ExpectSameFacing(outline.points, SeedOf(data, size));
    return 0;
}
