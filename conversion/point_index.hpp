// A static k-d tree over points in the plane, built once per conversion:
// which points lie in a box, found in about log n plus the points found.
// Each range of the tree also keeps a box holding the edges that start at
// its points, so that the points whose edges may meet a box are found the
// same way. These boxes only grow until cleared.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "conversion/exact_orient.hpp"

namespace zan {

struct PlaneBox {
    double minX;
    double minY;
    double maxX;
    double maxY;

    bool IsFinite() const;
    bool Meets(const PlaneBox& other) const {
        return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
    void Grow(const PlaneBox& other);
    PlaneBox Widened(double by) const { return {minX - by, minY - by, maxX + by, maxY + by}; }
};

PlaneBox BoxAround(std::span<const PlanePoint> points);
PlaneBox EdgeBox(const PlanePoint& p, const PlanePoint& q);

// A convex region a query keeps within its box: the points within `reach` of
// `centre` and on the inner side of each side's line or at most `beyond` past
// it. Rounding is the caller's to cover, by widening.
struct PlaneRegion {
    struct Side {
        PlanePoint from;
        PlanePoint inward;  // unit normal
        double beyond;
    };

    PlaneBox box;
    PlanePoint centre{};
    double reachSquared = std::numeric_limits<double>::infinity();
    std::array<Side, 9> sides{};
    std::size_t sideCount = 0;

    bool Holds(const PlanePoint& p) const;
    // False only when no point of the cell, a box within `box`, is held.
    bool MayMeet(const PlaneBox& cell) const;
};

class PointIndex {
public:
    // Indexes the points whose `placed` flag is set; their indices come back.
    PointIndex(std::span<const PlanePoint> points, std::span<const std::uint8_t> placed);

    // Appends the index of every indexed point in the closed box.
    void Collect(const PlaneBox& box, std::vector<std::int32_t>& found) const { Collect(PlaneRegion{box}, found); }
    // Appends the index of every indexed point the region holds, looking only
    // into the ranges whose cells it may meet.
    void Collect(const PlaneRegion& region, std::vector<std::int32_t>& found) const;

    // Leaves an indexed point out of every later Collect: the boxes of the
    // ranges that hold it shrink to their points left, so that queries where
    // many points were taken away look into fewer ranges.
    void Remove(std::int32_t point);

    // Makes the edge boxes of the ranges that hold indexed point `point` hold `box`.
    void GrowEdgeBox(std::int32_t point, const PlaneBox& box);
    // Appends every indexed point of the leaves whose edge box meets the box:
    // all points whose edges, as grown, may meet it.
    void CollectEdges(const PlaneBox& box, std::vector<std::int32_t>& found) const;
    void ClearEdgeBoxes();

private:
    struct Range {
        std::size_t left;
        std::size_t right;
        std::size_t range;
    };

    void Build(std::size_t left, std::size_t right, int axis);
    PlaneBox BoxPoints(std::size_t left, std::size_t right, std::size_t range);
    PlaneBox BoxOfRange(const Range& range) const;
    PlaneBox PointBox(std::size_t k) const;

    std::span<const PlanePoint> points_;
    std::vector<std::int32_t> ids_;
    std::vector<std::int32_t> positions_;  // per point, its place in ids_, or -1
    std::vector<std::uint8_t> removed_;    // per place in ids_
    std::vector<PlaneBox> rangeBoxes_;     // per range: the root 0, the halves of range k 2k + 1 and 2k + 2
    std::vector<PlaneBox> pointBoxes_;     // per range split further, the box of its points
};

}  // namespace zan
