// A static k-d tree over points in the plane, built once per conversion:
// which points lie in a box, found in about log n plus the points found.
#pragma once

#include <cstdint>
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
    PlaneBox Widened(double by) const { return {minX - by, minY - by, maxX + by, maxY + by}; }
};

PlaneBox BoxAround(std::span<const PlanePoint> points);

class PointIndex {
public:
    // Indexes the points whose `placed` flag is set; their indices come back.
    PointIndex(std::span<const PlanePoint> points, std::span<const std::uint8_t> placed);

    // Appends the index of every indexed point in the closed box.
    void Collect(const PlaneBox& box, std::vector<std::int32_t>& found) const;

private:
    void Build(std::size_t left, std::size_t right, int axis);

    std::span<const PlanePoint> points_;
    std::vector<std::int32_t> ids_;
};

}  // namespace zan
