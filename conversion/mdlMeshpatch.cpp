#include "conversion/mdlMeshpatch.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/facing_axis.hpp"
#include "errors/error_record.hpp"

namespace zan {

namespace {

// ---- Driver arithmetic, guarded as 32-bit counters and doubles are.

std::int32_t CheckedDecrement(std::int32_t n) {
    if (n == std::numeric_limits<std::int32_t>::min()) RaiseRuntimeError(rt::Overflow);
    return n - 1;
}

double Reciprocal(std::int32_t divisor) {
    if (divisor == 0) RaiseRuntimeError(rt::DivisionByZero);
    return 1.0 / static_cast<double>(divisor);
}

// The point table: entry k - 1 holds point number k, the track's point k - 1.
std::vector<Vector3> PointTable(std::int32_t n) {
    try {
        return std::vector<Vector3>(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        RaiseRuntimeError(rt::OutOfMemory);
    } catch (const std::length_error&) {
        RaiseRuntimeError(rt::OutOfMemory);
    }
}

// A list whose heap refused the item has shown its message and carries on;
// the conversion must not, or a surface with points missing would enter the world.
void AppendPoint(BiLinkList& list, std::int32_t d) {
    const std::int32_t count = list.Count();
    list.Append(d);
    if (list.Count() == count) RaiseRuntimeError(rt::OutOfMemory);
}

void AddPolygon(HostServices& host, const Vector3& first, const Vector3& second, const Vector3& third,
                VertexRecord& record, EntityHandle group) {
    const EntityHandle polygon = host.CreatePolygon();
    for (const Vector3* corner : {&first, &second, &third}) {
        std::copy(corner->begin(), corner->end(), record.begin());
        host.AddPolygonVertex(polygon, record);
    }
    host.CompletePolygon(polygon);
    host.AddPolygonToGroup(polygon, group);
    SetVerticesFromPolygon(host, polygon);
}

}  // namespace

EntityHandle ConvertTrackToPolygons(HostServices& host, EntityHandle track, BiLinkList::ShowMessage showMessage) {
    const std::string name = host.GetTrackName(track);
    const EntityHandle group = host.CreateGroup(name + "_2_Pols");
    const std::int32_t n = host.GetTrackPointCount(track);
    if (n < 0)
        RaiseRuntimeError(rt::SubscriptOutOfRange,
                          "The track reports a negative number of points (" + std::to_string(n) + ")");

    std::optional<BiLinkList> outline(std::in_place, showMessage);
    std::vector<Vector3> points = PointTable(n);
    const std::int32_t last = CheckedDecrement(n);
    for (std::int32_t i = 0; i <= last; ++i) {
        host.GetTrackPoint(track, i, points[static_cast<std::size_t>(i)]);
        AppendPoint(*outline, i + 1);
    }
    // The host sums the corner normals, in their order, only where our own
    // sum cannot tell which axis it would pick; a proven sum asks it only for
    // the normals that are its own to say, so only those calls can fail.
    std::optional<SummedNormals> summed = ProvenCornerNormals(points, host);
    if (!summed) {
        CornerNormalSum normals;
        for (std::size_t i = 0; i < points.size(); ++i) normals.Add(host, points, i);
        // The divisor is n - 1, not the n - 2 normals summed: only its failure
        // at n = 1 shows, the direction stays.
        summed = SummedNormals{normals.Sum(), normals.FacingAxis(host, Reciprocal(last))};
    }

    // The list's heap, a third of the memory held so far, goes before the
    // axis check and the triangulation, which need only the numbers.
    const std::vector<std::int32_t> numbers = TakePointNumbers(*outline);
    outline.reset();
    TriangulatePointNumbers(host, points, numbers, group, ChooseFacing(points, summed->unitNormalSum, summed->axis));
    return group;
}

std::int32_t GetDominantAxis(const Vector3& v) {
    const double x = std::fabs(v[0]);
    const double y = std::fabs(v[1]);
    const double z = std::fabs(v[2]);
    if (x > y) return x > z ? 0 : 2;
    return y > z ? 1 : 2;
}

void AddTriangle(HostServices& host, std::span<const Vector3> points, std::int32_t a, std::int32_t b, std::int32_t c,
                 EntityHandle group) {
    const Vector3 A = points[static_cast<std::size_t>(a - 1)];
    const Vector3 B = points[static_cast<std::size_t>(b - 1)];
    const Vector3 C = points[static_cast<std::size_t>(c - 1)];
    VertexRecord record{};
    record[3] = 0.0;
    record[4] = 0.0;
    record[5] = 100.0;
    // Both windings, so the surface shows from either side.
    AddPolygon(host, A, B, C, record, group);
    AddPolygon(host, A, C, B, record, group);
}

void SetVerticesFromPolygon(HostServices& host, EntityHandle polygon) {
    VertexHandle vertex = host.GetFirstPolygonVertex(polygon);
    Vector4 record{};
    host.GetPolygonVector4(polygon, record);
    while (vertex != 0) {
        host.SetVertexVector4(vertex, record);
        vertex = host.GetNextPolygonVertex(vertex);
    }
}

}  // namespace zan
