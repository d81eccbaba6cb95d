// A static k-d tree over points in the plane, built once per conversion:
// which points lie in a box, found in about log n plus the points found.
// Each range of the tree also keeps a box holding the edges that start at
// its points, so that the points whose edges may meet a box are found the
// same way. These boxes only grow until cleared.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "conversion/exact_orient.hpp"
#include "conversion/tolerances.hpp"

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
    void Grow(const PlaneBox& other) {
        minX = std::min(minX, other.minX);
        minY = std::min(minY, other.minY);
        maxX = std::max(maxX, other.maxX);
        maxY = std::max(maxY, other.maxY);
    }
    PlaneBox Widened(double by) const { return {minX - by, minY - by, maxX + by, maxY + by}; }
    // Whether Grow(other) would leave the box as it is.
    bool Covers(const PlaneBox& other) const {
        return !(other.minX < minX) && !(other.minY < minY) && !(other.maxX > maxX) && !(other.maxY > maxY);
    }
};

PlaneBox BoxAround(std::span<const PlanePoint> points);
PlaneBox EdgeBox(const PlanePoint& p, const PlanePoint& q);
// The root of the square where the square neither overflows nor loses
// digits below the normal numbers, as near as hypot and far cheaper.
inline double SegmentLength(const PlanePoint& p, const PlanePoint& q) {
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double square = dx * dx + dy * dy;
    return square >= kSmallestTrustedSquare && square <= kLargestTrustedSquare ? std::sqrt(square) : std::hypot(dx, dy);
}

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
    // Points the region holds, as far as the caller knows: a cell around one
    // meets it without a look at the sides. A query descends to the leaves
    // around its own corners, where that look is all it would do.
    std::array<PlanePoint, 3> held{};
    std::size_t heldCount = 0;

    bool Holds(const PlanePoint& p) const {
        if (!(box.minX <= p.x && p.x <= box.maxX && box.minY <= p.y && p.y <= box.maxY)) return false;
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        if (dx * dx + dy * dy > reachSquared) return false;
        for (std::size_t s = 0; s < sideCount; ++s) {
            const Side& side = sides[s];
            if (side.inward.x * (p.x - side.from.x) + side.inward.y * (p.y - side.from.y) < -side.beyond) return false;
        }
        return true;
    }
    // False only when no point of the cell, a box within `box`, is held.
    bool MayMeet(const PlaneBox& cell) const;
};

class PointIndex {
public:
    // Indexes the points whose `placed` flag is set; their indices come back.
    // The tree is built when first asked for: many outlines never need it.
    PointIndex(std::span<const PlanePoint> points, std::span<const std::uint8_t> placed);

    // Appends the index of every indexed point in the closed box.
    void Collect(const PlaneBox& box, std::vector<std::int32_t>& found) { Collect(PlaneRegion{box}, found); }
    // Appends the index of every indexed point the region holds, looking only
    // into the ranges whose cells it may meet.
    void Collect(const PlaneRegion& region, std::vector<std::int32_t>& found);

    // Whether the region holds an indexed point but those of `others`: the
    // search stops at the first.
    bool HoldsOther(const PlaneRegion& region, std::span<const std::int32_t> others);

    // Hands `visit` the index of each indexed point the region holds whose
    // squared distance from `from` seen in the plane, as computed, is at
    // most `limit()` as it stands then: the ranges are opened nearest first
    // by the squared distance to their box, never more than that of their
    // points, and each point is looked at as its range opens, so that a
    // limit that shrinks stops the search early. True when every point the
    // region holds was handed over, false when the limit left one out.
    template <class Limit, class Visit>
    bool VisitNearest(const PlaneRegion& region, const PlanePoint& from, Limit&& limit, Visit&& visit);

    // Hands `visit` the index of each indexed point the region holds in the
    // ranges whose box of points `open` allows; a leaf's points are looked
    // at once its parent's range opens.
    template <class Open, class Visit>
    void VisitOpen(const PlaneRegion& region, Open&& open, Visit&& visit);
    // Hands `visit` the index of each indexed point the region holds in the
    // ranges that open: by `key` of a box holding the range's points the
    // region's box holds, least first, each as `open` allows for that box
    // when it comes up, so that the points handed over may close the rest.
    template <class Key, class Open, class Visit>
    void VisitBest(const PlaneRegion& region, Key&& key, Open&& open, Visit&& visit);

    // Leaves an indexed point out of every later Collect and VisitNearest,
    // or takes it back. The boxes of the ranges that hold it shrink to the
    // points left or grow to it at once, so that queries where many points
    // were taken away look into no range that holds none: a change costs
    // about the tree's depth.
    void Remove(std::int32_t point) { SetRemoved(point, 1); }
    void Restore(std::int32_t point) { SetRemoved(point, 0); }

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
    // Where a range lies in ids_, kept small: there is one per 8 points.
    struct Span {
        std::uint32_t left;
        std::uint32_t right;
    };
    // A range still to open, by the squared distance that orders it.
    struct Pending {
        double key;
        Range range;
        bool operator>(const Pending& other) const { return key > other.key; }
    };
    // Leaves of this many points are scanned rather than split.
    static constexpr std::size_t kLeafSize = 16;
    bool Meets(const PlaneRegion& region, std::size_t range) const;

    void SetRemoved(std::int32_t point, std::uint8_t removed);
    void BuildOnce();
    void Build(std::size_t left, std::size_t right, int axis);
    void GrowBoxesAbove(std::size_t position);
    void ShrinkBoxesAbove(std::size_t position);
    PlaneBox LeafBox(std::size_t left, std::size_t right) const;
    PlaneBox MakeRange(std::size_t left, std::size_t right, std::size_t range);
    PlaneBox PointBox(std::size_t k) const;

    std::span<const PlanePoint> points_;
    std::vector<std::int32_t> ids_;
    std::vector<std::int32_t> positions_;  // per point, its place in ids_, or -1
    std::vector<std::uint8_t> removed_;    // per place in ids_
    std::vector<PlaneBox> rangeBoxes_;     // per range: the root 0, the halves of range k 2k + 1 and 2k + 2
    std::vector<PlaneBox> pointBoxes_;     // per range, the box of its points; a leaf's for changes alone
    std::vector<Span> spans_;              // per range
    std::vector<std::int32_t> deepest_;    // per place in ids_, the range it is the root of, or its leaf
    std::vector<Pending> heap_;            // VisitNearest's, kept for the next
    bool built_ = false;
};

inline double SquaredDistanceToBox(const PlanePoint& p, const PlaneBox& box) {
    const double dx = std::max({box.minX - p.x, 0.0, p.x - box.maxX});
    const double dy = std::max({box.minY - p.y, 0.0, p.y - box.maxY});
    return dx * dx + dy * dy;
}

template <class Limit, class Visit>
bool PointIndex::VisitNearest(const PlaneRegion& region, const PlanePoint& from, Limit&& limit, Visit&& visit) {
    if (ids_.empty()) return true;
    BuildOnce();
    bool whole = true;
    const auto visitPoint = [&](std::size_t k) {
        const PlanePoint& p = points_[static_cast<std::size_t>(ids_[k])];
        if (removed_[k] || !region.Holds(p)) return;
        if (SquaredDistanceToBox(from, {p.x, p.y, p.x, p.y}) <= limit())
            visit(ids_[k]);
        else
            whole = false;
    };
    const auto push = [&](const Pending& pending) {
        heap_.push_back(pending);
        std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
    };
    // A leaf keeps no box: it comes up by its parent's. None for a range the
    // region cannot meet.
    const auto child = [&](const Range& range, double parentKey) -> std::optional<Pending> {
        if (range.right - range.left <= kLeafSize) return Pending{parentKey, range};
        if (!Meets(region, range.range)) return std::nullopt;
        return Pending{SquaredDistanceToBox(from, pointBoxes_[range.range]), range};
    };
    // Whether a range to open lies within the limit; if not, the points of
    // the region it may hold are left out.
    const auto within = [&](const std::optional<Pending>& pending) {
        if (!pending) return false;
        if (pending->key <= limit()) return true;
        whole = false;
        return false;
    };
    heap_.clear();
    heap_.push_back({0.0, {0, ids_.size() - 1, 0}});
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
        std::optional<Pending> next = heap_.back();
        heap_.pop_back();
        // The ranges still to open lie no nearer.
        if (!within(next)) return false;
        // Down the nearer half at once, the other set aside: the order in
        // which ranges open decides only how soon the limit shrinks.
        while (within(next)) {
            const auto [left, right, range] = next->range;
            if (right - left <= kLeafSize) {
                for (std::size_t k = left; k <= right; ++k) visitPoint(k);
                break;
            }
            const std::size_t middle = left + (right - left) / 2;
            visitPoint(middle);
            std::optional<Pending> nearer = child({left, middle - 1, 2 * range + 1}, next->key);
            std::optional<Pending> farther = child({middle + 1, right, 2 * range + 2}, next->key);
            if (!nearer || (farther && farther->key < nearer->key)) std::swap(nearer, farther);
            if (within(farther)) push(*farther);
            next = nearer;
        }
    }
    return whole;
}

template <class Open, class Visit>
void PointIndex::VisitOpen(const PlaneRegion& region, Open&& open, Visit&& visit) {
    if (ids_.empty()) return;
    BuildOnce();
    const auto look = [&](std::size_t k) {
        if (!removed_[k] && region.Holds(points_[static_cast<std::size_t>(ids_[k])])) visit(ids_[k]);
    };
    // The depth stays below 64 for any size.
    std::array<Range, 128> pending;
    std::size_t top = 0;
    pending[top++] = {0, ids_.size() - 1, 0};
    while (top > 0) {
        const Range next = pending[--top];
        if (next.right - next.left <= kLeafSize) {
            for (std::size_t k = next.left; k <= next.right; ++k) look(k);
        } else if (Meets(region, next.range) && open(pointBoxes_[next.range])) {
            const std::size_t middle = next.left + (next.right - next.left) / 2;
            look(middle);
            pending[top++] = {next.left, middle - 1, 2 * next.range + 1};
            pending[top++] = {middle + 1, next.right, 2 * next.range + 2};
        }
    }
}

template <class Key, class Open, class Visit>
void PointIndex::VisitBest(const PlaneRegion& region, Key&& key, Open&& open, Visit&& visit) {
    if (ids_.empty()) return;
    BuildOnce();
    struct Opening {
        decltype(key(region.box)) order;
        PlaneBox box;
        Range range;
    };
    const auto later = [](const Opening& x, const Opening& y) { return y.order < x.order; };
    std::vector<Opening> heap;
    // A leaf keeps no box: its points' is made as it comes up, a parent's
    // being too loose to keep it shut.
    const auto offer = [&](const Range& range, const PlaneBox& parentBox) {
        PlaneBox points{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        if (range.right - range.left > kLeafSize) {
            if (!Meets(region, range.range)) return;
            points = pointBoxes_[range.range];
        } else {
            for (std::size_t k = range.left; k <= range.right; ++k) {
                if (removed_[k]) continue;
                const PlanePoint& p = points_[static_cast<std::size_t>(ids_[k])];
                points.Grow({p.x, p.y, p.x, p.y});
            }
        }
        const PlaneBox box{std::max(points.minX, parentBox.minX), std::max(points.minY, parentBox.minY),
                           std::min(points.maxX, parentBox.maxX), std::min(points.maxY, parentBox.maxY)};
        if (!(box.minX <= box.maxX && box.minY <= box.maxY)) return;
        heap.push_back({key(box), box, range});
        std::push_heap(heap.begin(), heap.end(), later);
    };
    const auto visitPoint = [&](std::size_t k) {
        if (!removed_[k] && region.Holds(points_[static_cast<std::size_t>(ids_[k])])) visit(ids_[k]);
    };
    offer({0, ids_.size() - 1, 0}, region.box);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const Opening next = heap.back();
        heap.pop_back();
        if (!open(next.box)) continue;
        const auto [left, right, range] = next.range;
        if (right - left <= kLeafSize) {
            for (std::size_t k = left; k <= right; ++k) visitPoint(k);
            continue;
        }
        const std::size_t middle = left + (right - left) / 2;
        visitPoint(middle);
        offer({left, middle - 1, 2 * range + 1}, next.box);
        offer({middle + 1, right, 2 * range + 2}, next.box);
    }
}

}  // namespace zan
