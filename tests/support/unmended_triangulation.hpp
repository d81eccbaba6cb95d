// The outline triangulation written as plainly as it reads: nested calls on
// vectors of point numbers, every tip test asking the host about every other
// point. Without the check of its splits it is what the conversion must equal
// wherever that check finds every split sound; with it, the definition of the
// conversion's triangles.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "plugin/host_services.hpp"
#include "tests/support/surface_checks.hpp"

namespace zan::testing {

// Point k of the outline is points[k - 1]; `axis` is the driver's dominant axis.
std::vector<PointTriangle> UnmendedTriangulation(const std::vector<Vector3>& points, std::int32_t axis,
                                                 HostServices& arithmetic);

// Whether the tip test (tip a, neighbours b and c) leaves point p out.
using SkippedPoint = std::function<bool(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)>;

// With the check of the splits as the conversion makes it; `skipped` points
// get no host calls. Throws std::domain_error where no point is fit for a tip.
std::vector<PointTriangle> MendedTriangulation(const std::vector<Vector3>& points, std::int32_t axis,
                                               HostServices& arithmetic, const SkippedPoint& skipped = {});

}  // namespace zan::testing
