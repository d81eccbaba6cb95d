/*
 * Reads triangles back from a world and measures, in the plane without the given axis, how well
 * they fill an outline. Two methods work side by side: CountOverlappingPairs decides by
 * orientation signs whether interiors meet, while MeasureSurface sums areas in doubles over
 * vertical slabs. MeasureSurface joins both in one SurfaceQuality, which IsSound then judges.
 * GroupTriangles reports malformed polygons as test failures, so it belongs inside a running test.
 */
#include "tests/support/surface_checks.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <gtest/gtest.h>

#include "conversion/exact_orient.hpp"

namespace zan::testing {

namespace {

Vector3 CornerOf(const host::World& world, VertexHandle vertex) {
    const auto& record = world.GetVertex(vertex).Record;
    return {record[0], record[1], record[2]};
}

std::array<PlanePoint, 3> Projected(const Corners& t, std::int32_t axis) {
    return {DropAxis(t[0], axis), DropAxis(t[1], axis), DropAxis(t[2], axis)};
}

struct Box {
    double minX, maxX, minY, maxY;
};

Box BoxOf(const std::array<PlanePoint, 3>& t) {
    const auto [minX, maxX] = std::minmax({t[0].x, t[1].x, t[2].x});
    const auto [minY, maxY] = std::minmax({t[0].y, t[1].y, t[2].y});
    return {minX, maxX, minY, maxY};
}

// Whether one of t's edge lines leaves all of u on its closed outer side.
bool EdgeSeparates(const std::array<PlanePoint, 3>& t, const std::array<PlanePoint, 3>& u) {
    // Multiplying by the triangle's own turn puts its interior on the positive side whichever way
    // it winds. Points on the edge line give 0 and count as outside, so triangles sharing an edge
    // are separated.
    const int turn = Orient(t[0], t[1], t[2]);
    for (int i = 0; i < 3; ++i) {
        const PlanePoint& p = t[i];
        const PlanePoint& q = t[(i + 1) % 3];
        if (std::all_of(u.begin(), u.end(), [&](const PlanePoint& v) { return turn * Orient(p, q, v) <= 0; }))
            return true;
    }
    return false;
}

// Two convex polygons have disjoint interiors exactly when an edge line of one
// of them separates them; a triangle without area has no interior.
bool InteriorsIntersect(const std::array<PlanePoint, 3>& t, const std::array<PlanePoint, 3>& u) {
    if (Orient(t[0], t[1], t[2]) == 0 || Orient(u[0], u[1], u[2]) == 0) return false;
    return !EdgeSeparates(t, u) && !EdgeSeparates(u, t);
}

// Positive when p, q, r run counter-clockwise: (0,0), (1,0), (0,1) gives 1, twice the area 0.5.
// The result is rounded, so it serves for areas and crossing positions, while yes-or-no decisions
// use Orient.
double TwiceSignedArea(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

// An edge that is not vertical, left end first. Crossing it upwards changes
// the outline's winding number, or the count of triangles over a point, by `step`.
struct Edge {
    PlanePoint left, right;
    bool ofOutline;
    int step;

    // The division needs left.x and right.x to differ, which AddEdge ensures by dropping vertical
    // edges.
    double YAt(double x) const { return left.y + (right.y - left.y) * ((x - left.x) / (right.x - left.x)); }
};

// Vertical edges are dropped because they bound no area inside a slab. In a counter-clockwise unit
// square the bottom edge runs right and gets +1, the top edge runs left and gets -1, so the count
// is 1 between them and 0 above.
void AddEdge(std::vector<Edge>& edges, const PlanePoint& from, const PlanePoint& to, bool ofOutline) {
    if (from.x == to.x) return;
    if (from.x < to.x)
        edges.push_back({from, to, ofOutline, 1});
    else
        edges.push_back({to, from, ofOutline, -1});
}

// Where two edges cross inside both: their x, so that no slab holds a crossing.
void AddCrossings(const std::vector<Edge>& edges, std::vector<double>& xs) {
    // Sorting indices by left end lets the inner loop stop at the first edge that starts at or
    // beyond e's right end.
    std::vector<std::size_t> byLeft(edges.size());
    std::iota(byLeft.begin(), byLeft.end(), 0);
    std::sort(byLeft.begin(), byLeft.end(),
              [&](std::size_t i, std::size_t j) { return edges[i].left.x < edges[j].left.x; });
    for (std::size_t k = 0; k < byLeft.size(); ++k) {
        const Edge& e = edges[byLeft[k]];
        for (std::size_t m = k + 1; m < byLeft.size() && edges[byLeft[m]].left.x < e.right.x; ++m) {
            const Edge& f = edges[byLeft[m]];
            if (!ProperlyCross(e.left, e.right, f.left, f.right)) continue;
            // The crossing is at e.left + t · (e.right - e.left), with t a quotient of two cross
            // products. For e from (0,0) to (2,2) and f from (0,2) to (2,0), d is -8, the
            // numerator is -4, t is 0.5 and x is 1.
            const double d = TwiceSignedArea({0, 0}, {e.right.x - e.left.x, e.right.y - e.left.y},
                                             {f.right.x - f.left.x, f.right.y - f.left.y});
            const double t = TwiceSignedArea({0, 0}, {f.left.x - e.left.x, f.left.y - e.left.y},
                                             {f.right.x - f.left.x, f.right.y - f.left.y}) /
                             d;
            xs.push_back(e.left.x + t * (e.right.x - e.left.x));
        }
    }
}

}  // namespace

// Corners are compared position by position, so the same triangle started from another corner
// counts as different.
bool SameCorners(const Corners& t, const Corners& u) {
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            if (std::isnan(t[i][k]) ? !std::isnan(u[i][k]) : t[i][k] != u[i][k]) return false;
    return true;
}

// The order of the triangles matters, and lists of different lengths are unequal.
bool SameTriangles(const std::vector<Corners>& x, const std::vector<Corners>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const Corners& t, const Corners& u) { return SameCorners(t, u); });
}

// Failures are recorded without stopping: a pair that is not two triangles is skipped, and an odd
// last polygon is left out, so the result can be shorter than half the polygon count.
std::vector<Corners> GroupTriangles(const host::World& world, EntityHandle group) {
    const auto& polygons = world.GetGroup(group).Polygons;
    EXPECT_EQ(polygons.size() % 2, 0u) << "polygons come in pairs";
    std::vector<Corners> triangles;
    for (std::size_t i = 0; i + 1 < polygons.size(); i += 2) {
        const auto& first = world.GetPolygon(polygons[i]).Vertices;
        const auto& second = world.GetPolygon(polygons[i + 1]).Vertices;
        if (first.size() != 3 || second.size() != 3) {
            ADD_FAILURE() << "polygon pair " << i / 2 << " is not two triangles";
            continue;
        }
        const Corners corners{CornerOf(world, first[0]), CornerOf(world, first[1]), CornerOf(world, first[2])};
        const Corners mirrored{CornerOf(world, second[0]), CornerOf(world, second[1]), CornerOf(world, second[2])};
        // The second triangle must start at the same corner as the first: for (a, b, c) only (a,
        // c, b) passes, not its rotation (c, b, a).
        EXPECT_TRUE(SameCorners(mirrored, {corners[0], corners[2], corners[1]}))
            << "pair " << i / 2 << " does not mirror";
        triangles.push_back(corners);
    }
    return triangles;
}

// Point numbers start at 1; a 0 or a number past the end makes at() throw std::out_of_range.
std::vector<Corners> CornersOf(const std::vector<PointTriangle>& triangles, const std::vector<Vector3>& points) {
    std::vector<Corners> corners;
    for (const auto& t : triangles) corners.push_back({points.at(t[0] - 1), points.at(t[1] - 1), points.at(t[2] - 1)});
    return corners;
}

// Each unordered pair is looked at once at most, so three copies of one triangle with area count
// as 3 pairs. Boxes that only touch are passed over, as they cannot share interior.
std::size_t CountOverlappingPairs(const std::vector<Corners>& triangles, std::int32_t axis) {
    std::vector<std::array<PlanePoint, 3>> plane;
    std::vector<Box> boxes;
    for (const auto& t : triangles) {
        plane.push_back(Projected(t, axis));
        boxes.push_back(BoxOf(plane.back()));
    }
    std::vector<std::size_t> byLeft(triangles.size());
    std::iota(byLeft.begin(), byLeft.end(), 0);
    std::sort(byLeft.begin(), byLeft.end(),
              [&](std::size_t i, std::size_t j) { return boxes[i].minX < boxes[j].minX; });

    // Sweep along X: interiors can only meet where boxes overlap with area.
    std::size_t overlaps = 0;
    for (std::size_t k = 0; k < byLeft.size(); ++k) {
        const Box& left = boxes[byLeft[k]];
        for (std::size_t m = k + 1; m < byLeft.size() && boxes[byLeft[m]].minX < left.maxX; ++m) {
            const Box& right = boxes[byLeft[m]];
            if (right.minY < left.maxY && left.minY < right.maxY &&
                InteriorsIntersect(plane[byLeft[k]], plane[byLeft[m]]))
                ++overlaps;
        }
    }
    return overlaps;
}

// Overlaps are counted again for each triangle: two copies of a triangle of area 0.5 give 1.
double CoveredArea(const std::vector<Corners>& triangles, std::int32_t axis) {
    double twice = 0.0;
    for (const auto& t : triangles) {
        const auto p = Projected(t, axis);
        twice += std::fabs(TwiceSignedArea(p[0], p[1], p[2]));
    }
    return twice / 2.0;
}

// Takes the absolute value only after summing, so loops of opposite direction cancel: a figure
// eight with equal loops gives 0, whereas MeasureSurface counts both loops in its outline area.
double OutlineArea(const std::vector<Vector3>& points, std::int32_t axis) {
    double twice = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PlanePoint p = DropAxis(points[i], axis);
        const PlanePoint q = DropAxis(points[(i + 1) % points.size()], axis);
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2.0;
}

bool SurfaceQuality::IsSound() const {
    // The tolerance scales with the region to absorb rounding in the summed areas. A region of
    // area 0 leaves no tolerance.
    const double tolerance = 1e-9 * outline;
    return overlappingPairs == 0 && overlap <= tolerance && spill <= tolerance && gap <= tolerance;
}

// Slabs between the x of every corner and crossing hold edges that do not
// cross: ordered by their height in the middle of the slab, they bound
// trapezoids whose winding and cover counts are constant.
SurfaceQuality MeasureSurface(const std::vector<Corners>& triangles, const std::vector<Vector3>& points,
                              std::int32_t axis) {
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < points.size(); ++i)
        AddEdge(edges, DropAxis(points[i], axis), DropAxis(points[(i + 1) % points.size()], axis), true);
    for (const auto& t : triangles) {
        auto p = Projected(t, axis);
        const int turn = Orient(p[0], p[1], p[2]);
        if (turn == 0) continue;
        // Every triangle is made counter-clockwise so that it adds +1 to the cover count.
        // Otherwise two overlapping triangles of opposite direction would cancel and hide the
        // overlap.
        if (turn < 0) std::swap(p[1], p[2]);
        for (int i = 0; i < 3; ++i) AddEdge(edges, p[i], p[(i + 1) % 3], false);
    }
    std::vector<double> xs;
    for (const Edge& e : edges) xs.insert(xs.end(), {e.left.x, e.right.x});
    AddCrossings(edges, xs);
    std::sort(xs.begin(), xs.end());
    // Equal x values would only make slabs without width.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    // The active list holds pointers into edges, so edges must not be sorted or grown after this
    // point.
    std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) { return e.left.x < f.left.x; });
    SurfaceQuality quality;
    std::vector<const Edge*> active;
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
        const double x0 = xs[k], x1 = xs[k + 1], middle = x0 + (x1 - x0) / 2;
        // Edges ending at the slab's left side go and those starting there come in. As every edge
        // end is a cut, the edges left in the list span the whole slab.
        std::erase_if(active, [x0](const Edge* e) { return e->right.x <= x0; });
        for (; next < edges.size() && edges[next].left.x <= x0; ++next)
            if (edges[next].right.x > x0) active.push_back(&edges[next]);
        std::vector<std::pair<double, const Edge*>> column;
        for (const Edge* e : active) column.emplace_back(e->YAt(middle), e);
        std::sort(column.begin(), column.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
        // Below the lowest edge both counts are 0; each edge passed on the way up adds its step to
        // the count it belongs to.
        int winding = 0, cover = 0;
        for (std::size_t i = 0; i + 1 < column.size(); ++i) {
            (column[i].second->ofOutline ? winding : cover) += column[i].second->step;
            // Width times the height at the middle is the area of a trapezoid: over a width of 2,
            // side heights 1 and 3 give 2 · 2 = 4.
            const double area = (x1 - x0) * (column[i + 1].first - column[i].first);
            if (winding != 0) quality.outline += area;
            // A piece can count in more than one sum: three triangles over an area of 2 outside
            // the region add 4 to the overlap and 2 to the spill.
            if (cover > 1) quality.overlap += (cover - 1) * area;
            if (cover > 0 && winding == 0) quality.spill += area;
            if (cover == 0 && winding != 0) quality.gap += area;
        }
    }
    quality.overlappingPairs = CountOverlappingPairs(triangles, axis);
    return quality;
}

}  // namespace zan::testing
