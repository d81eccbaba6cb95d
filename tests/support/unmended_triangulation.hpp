// The outline triangulation as first written, and with the check of its
// splits as that came next, written as plainly as they read: nested calls on
// vectors of point numbers, angle sums and distances through a host's
// arithmetic, on the axis of the sum of unit corner normals alone
// (SumCornerNormals). What the
// conversion must equal wherever the earlier rules give a sound surface.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/host_services.hpp"
#include "tests/support/surface_checks.hpp"

namespace zan::testing {

// The checks the model makes: none, or the split check (a split never cuts
// across the outline), the state before the projected ear and axis checks.
enum class Checks { None, Splits };

// Point k of the outline is points[k - 1]; `axis` is the driver's dominant axis.
std::vector<PointTriangle> UnmendedTriangulation(const std::vector<Vector3>& points, std::int32_t axis,
                                                 HostServices& arithmetic, Checks checks = Checks::None);

}  // namespace zan::testing
