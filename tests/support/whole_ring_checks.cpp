/*
 * Judges a tip corner and its split by walking the whole ring for every question.
 * CheckedSplitPoint combines the single checks: it takes the proposed split point, if there is
 * one, and returns the point to split at, or nothing. Points are indices from 0, neighbours wrap
 * around modulo the ring's size, and the turning sense is worked out from the ring on each call.
 * The sites and touching marks that some checks read have the form WhereTheRingTouches produces.
 */
#include "tests/support/whole_ring_checks.hpp"

#include <array>
#include <utility>

namespace zan::testing {

namespace {

// Edges with an end at index a or w are left out, as they meet the diagonal there anyway. In a
// ring of 5 with a = 0 and w = 2 only the edge from 3 to 4 is tested.
bool CrossesAnEdge(std::span<const PlanePoint> ring, std::size_t a, std::size_t w) {
    const std::size_t n = ring.size();
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t q = (p + 1) % n;
        if (p == a || p == w || q == a || q == w) continue;
        if (ProperlyCross(ring[a], ring[w], ring[p], ring[q])) return true;
    }
    return false;
}

}  // namespace

// Both conditions are needed: a diagonal can leave the tip on the inside and still cross the
// outline further on.
bool IsDiagonalInside(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w) {
    const int s = TurningSense(ring);
    return InsideAngleAtTip(ring[tip.a], ring[tip.b], ring[tip.c], ring[w], s) && !CrossesAnEdge(ring, tip.a, w);
}

// Points on the triangle's border count too. A later point replaces the best one only where
// IsDeeperInTip prefers it; without a candidate the result is empty.
std::optional<std::size_t> DeepestPointInTip(std::span<const PlanePoint> ring, const TipCorner& tip) {
    const PlanePoint& a = ring[tip.a];
    const PlanePoint& b = ring[tip.b];
    const PlanePoint& c = ring[tip.c];
    const int side = Orient(b, c, a);
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i == tip.a || i == tip.b || i == tip.c || !InClosedTriangle(b, a, c, ring[i])) continue;
        if (!best || IsDeeperInTip(b, c, a, side, ring[*best], ring[i])) best = i;
    }
    return best;
}

bool OutlineEntersEar(std::span<const PlanePoint> ring, const TipCorner& tip) {
    const std::array<PlanePoint, 3> ear{ring[tip.b], ring[tip.a], ring[tip.c]};
    if (Orient(ear[0], ear[1], ear[2]) == 0) return false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& next = ring[(i + 1) % n];
        // Tested before the tip's own corners are skipped, so edges that start at them are checked
        // against the side from b to c as well.
        if (ProperlyCross(ear[0], ear[2], ring[i], next)) return true;
        if (i == tip.a || i == tip.b || i == tip.c || !InClosedTriangle(ear[0], ear[1], ear[2], ring[i])) continue;
        // Looks along both ring edges at the point, since a point on the ear's border may only
        // touch it while one of its edges leads in.
        if (EntersTriangle(ear, ring[i], next) || EntersTriangle(ear, ring[i], ring[(i + n - 1) % n])) return true;
    }
    return false;
}

// A copy is another index with the tip's site: with sites 0, 1, 2, 0, 4 and the tip at 0 it is
// index 3. At a tip turning against the ring the first copy is taken, at a straight tip none, and
// otherwise the first whose outside holds the ear.
std::optional<std::size_t> CopyShuttingTheEar(std::span<const PlanePoint> ring, std::span<const std::int32_t> sites,
                                              const TipCorner& tip) {
    const std::size_t n = ring.size();
    const int s = TurningSense(ring);
    const int turn = s * Orient(ring[tip.b], ring[tip.a], ring[tip.c]);
    for (std::size_t j = 0; j < n; ++j) {
        if (j == tip.a || j == tip.b || j == tip.c || sites[j] != sites[tip.a]) continue;
        if (turn < 0) return j;
        if (turn == 0) continue;
        if (OutsideHoldsTheEar(ring[(j + n - 1) % n], ring[j], ring[(j + 1) % n], ring[tip.b], ring[tip.c], s))
            return j;
    }
    return std::nullopt;
}

bool IsDiagonalInsideAtPinches(std::span<const PlanePoint> ring, std::span<const std::int32_t> sites,
                               const TipCorner& tip, std::size_t w) {
    const std::size_t n = ring.size();
    const int s = TurningSense(ring);
    // The diagonal is checked from both ends. At each end, every other copy with a reflex corner
    // must have the diagonal within its inside angle; other copies have no say.
    for (const auto& [end, other] : {std::pair{tip.a, w}, std::pair{w, tip.a}}) {
        for (std::size_t j = 0; j < n; ++j) {
            if (j == end || sites[j] != sites[end]) continue;
            const PlanePoint& before = ring[(j + n - 1) % n];
            const PlanePoint& after = ring[(j + 1) % n];
            if (IsReflex(before, ring[j], after, s) && !InsideAngleAtTip(ring[j], before, after, ring[other], s))
                return false;
        }
    }
    return true;
}

bool IsDiagonalToATouchingPoint(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w) {
    return zan::IsDiagonalToATouchingPoint(ring, tip, w, TurningSense(ring));
}

bool IsReflexTip(std::span<const PlanePoint> ring, const TipCorner& tip) {
    return IsReflex(ring[tip.b], ring[tip.a], ring[tip.c], TurningSense(ring));
}

bool LiesOnEdgeSeenAlongAxis(std::span<const PlanePoint> ring, std::size_t p, std::size_t edge) {
    return LiesOnEdgeInPlane(ring[p], ring[edge], ring[(edge + 1) % ring.size()]);
}

// A point's site is the first index with equal coordinates. Points A, B, A, C get sites 0, 1, 0,
// 3, and both A entries are marked as touching.
RingTouching WhereTheRingTouches(std::span<const Vector3> points) {
    const std::size_t n = points.size();
    RingTouching touching{std::vector<std::int32_t>(n), std::vector<std::uint8_t>(n, 0)};
    for (std::size_t d = 0; d < n; ++d) {
        std::size_t first = 0;
        while (first < d && !(points[first] == points[d])) ++first;
        touching.sites[d] = static_cast<std::int32_t>(first);
        if (first != d) touching.touching[d] = touching.touching[first] = 1;
    }
    // Also marks points lying on an edge they are no end of. Only the point is marked here, not
    // the ends of that edge.
    for (std::size_t d = 0; d < n; ++d)
        for (std::size_t e = 0; e < n && !touching.touching[d]; ++e) {
            const std::size_t f = (e + 1) % n;
            if (e != d && f != d && LiesOnSegmentInSpace(points[d], points[e], points[f])) touching.touching[d] = 1;
        }
    return touching;
}

namespace {

bool IsSoundAtTouchingEnd(const SubOutline& outline, const TipCorner& tip, std::size_t w) {
    return !outline.touching[w] || IsDiagonalToATouchingPoint(outline.ring, tip, w);
}

// Keeps w if it passes all three checks, and otherwise falls back on the deepest point in the tip,
// which only has to pass the touching check.
std::optional<std::size_t> SplitPointInside(const SubOutline& outline, const TipCorner& tip, std::size_t w) {
    if (IsDiagonalInside(outline.ring, tip, w) && IsDiagonalInsideAtPinches(outline.ring, outline.sites, tip, w) &&
        IsSoundAtTouchingEnd(outline, tip, w))
        return w;
    const auto deepest = DeepestPointInTip(outline.ring, tip);
    if (!deepest || !IsSoundAtTouchingEnd(outline, tip, *deepest)) return std::nullopt;
    return deepest;
}

std::optional<std::size_t> SplitPointAlongEdge(const SubOutline& outline, const TipCorner& tip) {
    if (!IsReflexTip(outline.ring, tip)) return std::nullopt;
    const std::size_t n = outline.ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        if (i == tip.a || j == tip.a) continue;
        if (!LiesOnSegmentInSpace(outline.space[tip.a], outline.space[i], outline.space[j]) &&
            !LiesOnEdgeSeenAlongAxis(outline.ring, tip.a, i))
            continue;
        // Takes the edge's start, or its other end when the start is b. An end that is b or c is
        // passed over, because a split there would run along an existing edge.
        const std::size_t end = i != tip.b ? i : j;
        if (end != tip.b && end != tip.c) return end;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> CheckedSplitPoint(const SubOutline& outline, const TipCorner& tip,
                                             std::optional<std::size_t> w) {
    // The order sets the priority: a copy of the tip, then an edge the tip lies on, and only then
    // the proposed w. The first two can bring in a split where none was proposed.
    if (const auto copy = CopyShuttingTheEar(outline.ring, outline.sites, tip))
        w = copy;
    else if (const auto end = SplitPointAlongEdge(outline, tip))
        w = end;
    else if (w)
        w = SplitPointInside(outline, tip, *w);
    // Also reached when the proposed w was rejected above. The deepest point is taken here without
    // further checks, and may itself be missing.
    if (!w && OutlineEntersEar(outline.ring, tip)) w = DeepestPointInTip(outline.ring, tip);
    return w;
}

}  // namespace zan::testing
