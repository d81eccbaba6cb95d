#include "conversion/point_index.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace zan {

namespace {

double Along(const PlanePoint& p, int axis) { return axis == 0 ? p.x : p.y; }

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr PlaneBox kEmptyBox{kInfinity, kInfinity, -kInfinity, -kInfinity};

std::size_t Middle(std::size_t left, std::size_t right) { return left + (right - left) / 2; }

std::size_t Parent(std::size_t range) { return (range - 1) / 2; }

}  // namespace

bool PlaneBox::IsFinite() const {
    return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
}

PlaneBox EdgeBox(const PlanePoint& p, const PlanePoint& q) {
    return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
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

// Until the tree is built the points lie in the order handed in, and each
// is at its place in that order.
PointIndex::PointIndex(std::span<const PlanePoint> points, std::span<const std::uint8_t> placed) : points_(points) {
    for (std::size_t i = 0; i < points.size(); ++i)
        if (placed[i]) ids_.push_back(static_cast<std::int32_t>(i));
    positions_.assign(points.size(), -1);
    removed_.assign(ids_.size(), 0);
    for (std::size_t k = 0; k < ids_.size(); ++k)
        positions_[static_cast<std::size_t>(ids_[k])] = static_cast<std::int32_t>(k);
}

// The tree as it would have been made at once, with the points left out
// since.
void PointIndex::BuildOnce() {
    if (built_) return;
    built_ = true;
    if (!ids_.empty()) Build(0, ids_.size() - 1, 0);
    std::vector<std::uint8_t> removedBefore(ids_.size(), 0);
    removed_.swap(removedBefore);
    for (std::size_t k = 0; k < ids_.size(); ++k) {
        std::int32_t& position = positions_[static_cast<std::size_t>(ids_[k])];
        removed_[k] = removedBefore[static_cast<std::size_t>(position)];
        position = static_cast<std::int32_t>(k);
    }
    ClearEdgeBoxes();
    pointBoxes_.assign(rangeBoxes_.size(), kEmptyBox);
    spans_.resize(rangeBoxes_.size());
    deepest_.resize(ids_.size());
    if (!ids_.empty()) MakeRange(0, ids_.size() - 1, 0);
}

// The box of the point at ids_[k], empty once it is removed.
PlaneBox PointIndex::PointBox(std::size_t k) const {
    if (removed_[k]) return kEmptyBox;
    const PlanePoint& p = points_[static_cast<std::size_t>(ids_[k])];
    return {p.x, p.y, p.x, p.y};
}

PlaneBox PointIndex::LeafBox(std::size_t left, std::size_t right) const {
    PlaneBox box = kEmptyBox;
    for (std::size_t k = left; k <= right; ++k) box.Grow(PointBox(k));
    return box;
}

// Notes where the range lies, which range each of its points is deepest in
// and the box of its points. Searches scan a leaf's points and look at no
// box of it: a leaf keeps one so that a change there stops early.
PlaneBox PointIndex::MakeRange(std::size_t left, std::size_t right, std::size_t range) {
    spans_[range] = {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(right)};
    if (right - left <= kLeafSize) {
        std::fill(deepest_.begin() + static_cast<std::ptrdiff_t>(left),
                  deepest_.begin() + static_cast<std::ptrdiff_t>(right) + 1, static_cast<std::int32_t>(range));
        return pointBoxes_[range] = LeafBox(left, right);
    }
    const std::size_t middle = Middle(left, right);
    deepest_[middle] = static_cast<std::int32_t>(range);
    PlaneBox box = PointBox(middle);
    box.Grow(MakeRange(left, middle - 1, 2 * range + 1));
    box.Grow(MakeRange(middle + 1, right, 2 * range + 2));
    pointBoxes_[range] = box;
    return box;
}

void PointIndex::SetRemoved(std::int32_t point, std::uint8_t removed) {
    const auto position = static_cast<std::size_t>(positions_[static_cast<std::size_t>(point)]);
    if (removed_[position] == removed) return;
    removed_[position] = removed;
    if (!built_) return;
    if (removed)
        ShrinkBoxesAbove(position);
    else
        GrowBoxesAbove(position);
}

// Makes the boxes of the ranges from the one whose root or leaf holds the
// point up to the root anew, a leaf's from its points and others' from their
// halves, up to the first that stays as it was: those above hold it and are
// made from it. A box the point lies on no side of stays: other points of
// it lie on every side.
void PointIndex::ShrinkBoxesAbove(std::size_t position) {
    const PlanePoint& p = points_[static_cast<std::size_t>(ids_[position])];
    for (auto range = static_cast<std::size_t>(deepest_[position]);; range = Parent(range)) {
        PlaneBox& kept = pointBoxes_[range];
        if (p.x != kept.minX && p.x != kept.maxX && p.y != kept.minY && p.y != kept.maxY) return;
        const Span held = spans_[range];
        PlaneBox box = kEmptyBox;
        if (held.right - held.left <= kLeafSize) {
            box = LeafBox(held.left, held.right);
        } else {
            box = PointBox(Middle(held.left, held.right));
            box.Grow(pointBoxes_[2 * range + 1]);
            box.Grow(pointBoxes_[2 * range + 2]);
        }
        if (box.minX == kept.minX && box.minY == kept.minY && box.maxX == kept.maxX && box.maxY == kept.maxY) return;
        kept = box;
        if (range == 0) return;
    }
}

// Grows the boxes of the ranges that hold the point, from the deepest up to
// the first that holds it already: a range's box holds its halves', so
// those above hold it too.
void PointIndex::GrowBoxesAbove(std::size_t position) {
    const PlaneBox box = PointBox(position);
    for (auto range = static_cast<std::size_t>(deepest_[position]);; range = Parent(range)) {
        PlaneBox& kept = pointBoxes_[range];
        if (kept.Covers(box)) return;
        kept.Grow(box);
        if (range == 0) return;
    }
}

void PointIndex::ClearEdgeBoxes() {
    BuildOnce();
    std::size_t ranges = 1;
    for (std::size_t size = ids_.size(); size > kLeafSize + 1; size = size / 2 + 1) ranges = 2 * ranges + 1;
    rangeBoxes_.assign(ranges, kEmptyBox);
}

// Grows the boxes of the ranges from the point's leaf up to the first that
// holds the box already: each range's box holds its halves'.
void PointIndex::GrowEdgeBox(std::int32_t point, const PlaneBox& box) {
    BuildOnce();
    const auto position = static_cast<std::size_t>(positions_[static_cast<std::size_t>(point)]);
    for (auto range = static_cast<std::size_t>(deepest_[position]);; range = Parent(range)) {
        PlaneBox& kept = rangeBoxes_[range];
        if (kept.Covers(box)) return;
        kept.Grow(box);
        if (range == 0) return;
    }
}

void PointIndex::CollectEdges(const PlaneBox& box, std::vector<std::int32_t>& found) const {
    // Before the tree no edge box has grown.
    if (ids_.empty() || !built_) return;
    std::array<Range, 128> pending;
    std::size_t top = 0;
    pending[top++] = {0, ids_.size() - 1, 0};
    while (top > 0) {
        const auto [left, right, range] = pending[--top];
        if (!rangeBoxes_[range].Meets(box)) continue;
        if (right - left <= kLeafSize) {
            found.insert(found.end(), ids_.begin() + static_cast<std::ptrdiff_t>(left),
                         ids_.begin() + static_cast<std::ptrdiff_t>(right) + 1);
            continue;
        }
        const std::size_t middle = Middle(left, right);
        found.push_back(ids_[middle]);
        pending[top++] = {left, middle - 1, 2 * range + 1};
        pending[top++] = {middle + 1, right, 2 * range + 2};
    }
}

// The median of each range along alternating axes, as its root.
void PointIndex::Build(std::size_t left, std::size_t right, int axis) {
    while (right - left > kLeafSize) {
        const std::size_t middle = Middle(left, right);
        std::nth_element(
            ids_.begin() + static_cast<std::ptrdiff_t>(left), ids_.begin() + static_cast<std::ptrdiff_t>(middle),
            ids_.begin() + static_cast<std::ptrdiff_t>(right) + 1, [this, axis](std::int32_t i, std::int32_t j) {
                return Along(points_[static_cast<std::size_t>(i)], axis) <
                       Along(points_[static_cast<std::size_t>(j)], axis);
            });
        Build(left, middle - 1, 1 - axis);
        left = middle + 1;
        axis = 1 - axis;
    }
}

// The cell's point nearest the centre, and for each side its corner farthest
// inward: if even that one is out, all of the cell is.
bool PlaneRegion::MayMeet(const PlaneBox& cell) const {
    if (!(cell.minX <= cell.maxX && cell.minY <= cell.maxY)) return false;
    for (std::size_t k = 0; k < heldCount; ++k) {
        const PlanePoint& p = held[k];
        if (cell.minX <= p.x && p.x <= cell.maxX && cell.minY <= p.y && p.y <= cell.maxY) return true;
    }
    const double dx = std::max({cell.minX - centre.x, 0.0, centre.x - cell.maxX});
    const double dy = std::max({cell.minY - centre.y, 0.0, centre.y - cell.maxY});
    if (dx * dx + dy * dy > reachSquared) return false;
    for (std::size_t s = 0; s < sideCount; ++s) {
        const Side& side = sides[s];
        const double x = side.inward.x > 0 ? cell.maxX : cell.minX;
        const double y = side.inward.y > 0 ? cell.maxY : cell.minY;
        if (side.inward.x * (x - side.from.x) + side.inward.y * (y - side.from.y) < -side.beyond) return false;
    }
    return true;
}

// A range's cell is the part of the region's box that its points' box covers.
bool PointIndex::Meets(const PlaneRegion& region, std::size_t range) const {
    const PlaneBox& points = pointBoxes_[range];
    const PlaneBox& box = region.box;
    return region.MayMeet({std::max(points.minX, box.minX), std::max(points.minY, box.minY),
                           std::min(points.maxX, box.maxX), std::min(points.maxY, box.maxY)});
}

bool PointIndex::HoldsOther(const PlaneRegion& region, std::span<const std::int32_t> others) {
    if (ids_.empty()) return false;
    BuildOnce();
    const auto other = [&](std::size_t k) {
        const std::int32_t id = ids_[k];
        return !removed_[k] && region.Holds(points_[static_cast<std::size_t>(id)]) &&
               std::find(others.begin(), others.end(), id) == others.end();
    };
    // The depth stays below 64 for any size.
    std::array<Range, 128> pending;
    std::size_t top = 0;
    pending[top++] = {0, ids_.size() - 1, 0};
    while (top > 0) {
        const auto [left, right, range] = pending[--top];
        if (right - left <= kLeafSize) {
            for (std::size_t k = left; k <= right; ++k)
                if (other(k)) return true;
        } else if (Meets(region, range)) {
            const std::size_t middle = Middle(left, right);
            if (other(middle)) return true;
            pending[top++] = {left, middle - 1, 2 * range + 1};
            pending[top++] = {middle + 1, right, 2 * range + 2};
        }
    }
    return false;
}

void PointIndex::Collect(const PlaneRegion& region, std::vector<std::int32_t>& found) {
    VisitOpen(
        region, [](const PlaneBox&) { return true; }, [&](std::int32_t point) { found.push_back(point); });
}

}  // namespace zan
