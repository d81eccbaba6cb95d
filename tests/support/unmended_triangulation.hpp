// The outline triangulation as first written, with the check of its splits
// as that came next, and with every check the conversion makes, written as
// plainly as they read: nested calls on vectors of point numbers, every tip
// test asking the host about every other point (unless told to leave some
// out). The earlier rules, on the axis of the sum of unit corner normals
// alone (SumCornerNormals), are what the conversion must equal wherever they
// give a sound surface; the last is the definition of its triangles.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "contract/host_services.hpp"
#include "tests/support/surface_checks.hpp"

namespace zan::testing {

// The checks the model makes: none; the split check (a split never cuts
// across the outline), the state before the projected ear and axis checks;
// or all the conversion makes on the outline seen along the axis, each as it
// reads over the whole ring (tests/support/whole_ring_checks.hpp).
enum class Checks { None, Splits, All };

// Whether the tip test (tip a, neighbours b and c) leaves point p out.
using SkippedPoint = std::function<bool(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)>;

// Point k of the outline is points[k - 1]; `axis` is the axis the driver
// hands on. `skipped` points get no host calls. With all checks an outline
// without a point fit for a tip throws std::domain_error, as the conversion
// fails there.
std::vector<PointTriangle> UnmendedTriangulation(const std::vector<Vector3>& points, std::int32_t axis,
                                                 HostServices& arithmetic, Checks checks = Checks::None,
                                                 const SkippedPoint& skipped = {});

}  // namespace zan::testing
