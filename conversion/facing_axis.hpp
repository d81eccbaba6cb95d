// Which axis the triangulation looks along. The driver's sum of unit corner
// normals serves a flat outline whose corners mostly turn one way; where the
// turns balance, or a bent outline's nearly straight corners point their
// normals anywhere, the sum is short or points along the outline, and the
// outline seen along its axis crosses itself. The outline's own area vector
// then gives the axis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "contract/host_services.hpp"
#include "conversion/exact_orient.hpp"
#include "conversion/mdlMeshpatch.hpp"

namespace zan {

// Edge i joins ring point i to point i + 1 (the last edge back to point 0).
struct EdgeCrossing {
    std::size_t first;
    std::size_t second;  // first < second
};

// The outline seen along `axis`: its points in the plane that drops it.
std::vector<PlanePoint> ProjectedRing(std::span<const Vector3> points, std::int32_t axis);

// Of the pairs of edges that cross at a point inside both, the one with the
// smallest first edge, then the smallest second; none for a ring that at most
// touches itself.
std::optional<EdgeCrossing> FirstProperCrossing(std::span<const PlanePoint> ring);

// A ring with area whose edges cross nowhere.
bool IsCleanRing(std::span<const PlanePoint> ring);

// The dominant axis of Newell's normal, the fan of cross products
// (p_i - p_0) x (p_{i+1} - p_0) summed in point order.
std::int32_t NewellAxis(std::span<const Vector3> points);

// The driver's sum of unit corner normals, one track point at a time, all
// through the host's vector operations: the edge into each point and, from
// the third point on, the unit normal of the corner before it.
class CornerNormalSum {
public:
    // After point i is read; `points` holds points 0 to i.
    void Add(HostServices& host, std::span<const Vector3> points, std::size_t i);
    const Vector3& Sum() const { return sum_; }
    // The dominant axis of the facing direction: the sum scaled, copied and
    // made a unit vector.
    std::int32_t FacingAxis(HostServices& host, double scale);

private:
    Vector3 edge_{};
    Vector3 previousEdge_{};
    Vector3 normal_{};
    Vector3 sum_{};
};

// The sum of the unit normals at the inner points and the dominant axis of
// the facing direction, formed as the driver forms them but by `arithmetic`:
// for pictures and checks of a conversion made elsewhere.
struct SummedNormals {
    Vector3 unitNormalSum{};
    std::int32_t axis = 2;
};
SummedNormals SumCornerNormals(std::span<const Vector3> points, HostServices& arithmetic);

// The sum and its axis from our own arithmetic, where it proves that every
// host within what the driver relies on of its vector operations (the proof
// is in facing_axis.cpp) would pick that axis and find the sum as long, or as
// short, as ours. The host makes only the unit normals that are its own to
// say (a cross product that may be zero, edges beyond the range we trust),
// as the driver's loop makes them. None where a host could pick otherwise,
// where a normal the host made is not finite, or for fewer than three points.
std::optional<SummedNormals> ProvenCornerNormals(std::span<const Vector3> points, HostServices& host);

// The axis to triangulate against, from the driver's `sumAxis` and the sum of
// unit corner normals it came from (before any scaling): that axis while the
// sum is finite and at least 0.5 long and the outline seen along it is a
// clean ring; else Newell's axis where the outline seen along that is clean;
// else `sumAxis` all the same.
FacingAxis ChooseFacing(std::span<const Vector3> points, const Vector3& unitNormalSum, std::int32_t sumAxis);
inline std::int32_t ChooseFacingAxis(std::span<const Vector3> points, const Vector3& unitNormalSum,
                                     std::int32_t sumAxis) {
    return ChooseFacing(points, unitNormalSum, sumAxis).axis;
}

}  // namespace zan
