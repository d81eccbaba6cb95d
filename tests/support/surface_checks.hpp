// What a conversion left in the world, and exact checks on it: triangles read
// back from a group's polygon pairs, overlaps and covered area in the plane.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "contract/host_services.hpp"
#include "host/framework/world.hpp"

namespace zan::testing {

using Corners = std::array<Vector3, 3>;
using PointTriangle = std::array<std::int32_t, 3>;  // point numbers, 1-based

// The group's triangles, one per polygon pair (a, b, c), (a, c, b); a pair
// that does not mirror, or a polygon that is not a triangle, fails the test.
std::vector<Corners> GroupTriangles(const host::World& world, EntityHandle group);

// Equal corners, NaN coordinates counting as equal to NaN; the same for lists.
bool SameCorners(const Corners& t, const Corners& u);
bool SameTriangles(const std::vector<Corners>& x, const std::vector<Corners>& y);

// Triangles named by point numbers, as corners of `points` (point k is points[k - 1]).
std::vector<Corners> CornersOf(const std::vector<PointTriangle>& triangles, const std::vector<Vector3>& points);

// Pairs of triangles whose interiors intersect, in the plane that drops `axis`.
std::size_t CountOverlappingPairs(const std::vector<Corners>& triangles, std::int32_t axis = 2);

// Sum of the triangles' unsigned areas, and the outline's unsigned area.
double CoveredArea(const std::vector<Corners>& triangles, std::int32_t axis = 2);
double OutlineArea(const std::vector<Vector3>& points, std::int32_t axis = 2);

// How triangles fill an outline in the plane that drops `axis`, as areas: the
// outline's region is where its winding number is not 0.
struct SurfaceQuality {
    double outline = 0.0;  // the region's area
    double overlap = 0.0;  // covered by two triangles or more, once for each one beyond the first
    double spill = 0.0;    // covered, outside the region
    double gap = 0.0;      // inside the region, not covered
    std::size_t overlappingPairs = 0;

    // Judged to a relative 1e-9 of the region's area; pairs exactly.
    bool IsSound() const;
};

SurfaceQuality MeasureSurface(const std::vector<Corners>& triangles, const std::vector<Vector3>& points,
                              std::int32_t axis);

}  // namespace zan::testing
