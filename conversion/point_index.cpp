#include "conversion/point_index.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace zan {

namespace {

// Leaves of this many points are scanned rather than split.
constexpr std::size_t kLeafSize = 16;

double Along(const PlanePoint& p, int axis) { return axis == 0 ? p.x : p.y; }

}  // namespace

bool PlaneBox::IsFinite() const {
    return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
}

PlaneBox BoxAround(std::span<const PlanePoint> points) {
    PlaneBox box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const PlanePoint& p : points.subspan(1)) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

PointIndex::PointIndex(std::span<const PlanePoint> points, std::span<const std::uint8_t> placed) : points_(points) {
    for (std::size_t i = 0; i < points.size(); ++i)
        if (placed[i]) ids_.push_back(static_cast<std::int32_t>(i));
    if (!ids_.empty()) Build(0, ids_.size() - 1, 0);
}

// The median of each range along alternating axes, as its root.
void PointIndex::Build(std::size_t left, std::size_t right, int axis) {
    while (right - left > kLeafSize) {
        const std::size_t middle = left + (right - left) / 2;
        std::nth_element(ids_.begin() + static_cast<std::ptrdiff_t>(left),
                         ids_.begin() + static_cast<std::ptrdiff_t>(middle),
                         ids_.begin() + static_cast<std::ptrdiff_t>(right) + 1, [this, axis](std::int32_t i, std::int32_t j) {
                             return Along(points_[static_cast<std::size_t>(i)], axis) <
                                    Along(points_[static_cast<std::size_t>(j)], axis);
                         });
        Build(left, middle - 1, 1 - axis);
        left = middle + 1;
        axis = 1 - axis;
    }
}

void PointIndex::Collect(const PlaneBox& box, std::vector<std::int32_t>& found) const {
    if (ids_.empty()) return;
    const auto inBox = [&box](const PlanePoint& p) {
        return box.minX <= p.x && p.x <= box.maxX && box.minY <= p.y && p.y <= box.maxY;
    };
    struct Range {
        std::size_t left;
        std::size_t right;
        int axis;
    };
    // The depth stays below 64 for any size.
    std::array<Range, 128> pending;
    std::size_t top = 0;
    pending[top++] = {0, ids_.size() - 1, 0};
    while (top > 0) {
        const Range range = pending[--top];
        if (range.right - range.left <= kLeafSize) {
            for (std::size_t k = range.left; k <= range.right; ++k)
                if (inBox(points_[static_cast<std::size_t>(ids_[k])])) found.push_back(ids_[k]);
            continue;
        }
        const std::size_t middle = range.left + (range.right - range.left) / 2;
        const PlanePoint& p = points_[static_cast<std::size_t>(ids_[middle])];
        if (inBox(p)) found.push_back(ids_[middle]);
        const double at = Along(p, range.axis);
        if ((range.axis == 0 ? box.minX : box.minY) <= at) pending[top++] = {range.left, middle - 1, 1 - range.axis};
        if ((range.axis == 0 ? box.maxX : box.maxY) >= at) pending[top++] = {middle + 1, range.right, 1 - range.axis};
    }
}

}  // namespace zan
