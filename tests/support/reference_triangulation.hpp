// The reference triangulation: the conversion's rules written as plainly as
// they read, nested calls on vectors of point numbers, every tip test asking
// the host about every other point (unless told to leave some out). Its
// levels add the checks one by one: the tip test alone (ear clipping on the
// axis of the sum of unit corner normals, SumCornerNormals), then the split
// check, then every check; the first two are what the conversion must equal
// wherever they give a sound surface, the last defines its triangles.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "contract/host_services.hpp"
#include "tests/support/surface_checks.hpp"

namespace zan::testing {

// The checks the model makes beside the tip test: none; the split check (a
// split never cuts across the outline); or every check the conversion makes
// on the outline seen along the axis, each as it reads over the whole ring
// (tests/support/whole_ring_checks.hpp).
enum class Checks { TipTestOnly, SplitCheck, Every };

// Whether the tip test (tip a, neighbours b and c) leaves point p out.
using SkippedPoint = std::function<bool(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)>;

// Point k of the outline is points[k - 1]; `axis` is the axis the driver
// hands on. `skipped` points get no host calls. With all checks an outline
// without a point fit for a tip throws std::domain_error, as the conversion
// fails there.
std::vector<PointTriangle> ReferenceTriangulation(const std::vector<Vector3>& points, std::int32_t axis,
                                                  HostServices& arithmetic, Checks checks = Checks::TipTestOnly,
                                                  const SkippedPoint& skipped = {});

}  // namespace zan::testing
