// The outline triangulation without the check of its splits, written as
// plainly as it reads: nested calls on vectors of point numbers, angle sums
// and distances through a host's arithmetic. What the conversion must equal
// wherever that check finds every split sound.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/host_services.hpp"
#include "tests/support/surface_checks.hpp"

namespace zan::testing {

// Point k of the outline is points[k - 1]; `axis` is the driver's dominant axis.
std::vector<PointTriangle> UnmendedTriangulation(const std::vector<Vector3>& points, std::int32_t axis,
                                                 HostServices& arithmetic);

}  // namespace zan::testing
