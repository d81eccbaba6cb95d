#include "conversion/split_check.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace zan {

namespace {

bool CrossesAnEdge(std::span<const PlanePoint> ring, std::size_t a, std::size_t w) {
    const std::size_t n = ring.size();
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t q = (p + 1) % n;
        if (p == a || p == w || q == a || q == w) continue;
        if (ProperlyCross(ring[a], ring[w], ring[p], ring[q])) return true;
    }
    return false;
}

// s is the ring's turning sense, so that s * Orient > 0 means "to the inside".
bool InsideAngleAtTip(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c, const PlanePoint& w, int s) {
    const int t = s * Orient(b, a, c);
    if (t > 0) return s * Orient(a, c, w) >= 0 && s * Orient(a, w, b) >= 0;
    if (t < 0) return !(s * Orient(a, b, w) > 0 && s * Orient(a, w, c) > 0);
    return s * Orient(a, c, w) >= 0;
}

int TurningSense(std::span<const PlanePoint> ring) { return RingAreaSign(ring) < 0 ? -1 : 1; }

bool IsReflex(const PlanePoint& before, const PlanePoint& p, const PlanePoint& after, int s) {
    return s * Orient(before, p, after) < 0;
}

bool OnClosedSegment(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y) && Orient(p, q, r) == 0;
}

// The ring's points from position `from` on through `to`, as the part a split
// between them leaves.
std::vector<PlanePoint> CyclicRun(std::span<const PlanePoint> ring, std::size_t from, std::size_t to) {
    std::vector<PlanePoint> run;
    for (std::size_t i = from; i != to; i = (i + 1) % ring.size()) run.push_back(ring[i]);
    run.push_back(ring[to]);
    return run;
}

bool SamePlace(const PlanePoint& p, const PlanePoint& q) { return p.x == q.x && p.y == q.y; }

bool InClosedTriangle(const PlanePoint& b, const PlanePoint& a, const PlanePoint& c, const PlanePoint& p) {
    const int o = Orient(b, a, c);
    if (o == 0) return OnClosedSegment(b, a, p) || OnClosedSegment(a, c, p) || OnClosedSegment(c, b, p);
    const auto onInnerSide = [o](int side) { return side == 0 || side == o; };
    return onInnerSide(Orient(b, a, p)) && onInnerSide(Orient(a, c, p)) && onInnerSide(Orient(c, b, p));
}

// Whether the edge from p, a point of the closed triangle t, towards q starts
// into t's interior: q lies strictly inside every side line through p (for a
// point inside, through none, every q does).
bool EntersTriangle(const std::array<PlanePoint, 3>& t, const PlanePoint& p, const PlanePoint& q) {
    const int o = Orient(t[0], t[1], t[2]);
    for (int i = 0; i < 3; ++i) {
        const PlanePoint& u = t[i];
        const PlanePoint& v = t[(i + 1) % 3];
        if (Orient(u, v, p) == 0 && Orient(u, v, q) != o) return false;
    }
    return true;
}

double SquaredDistance(const PlanePoint& p, const PlanePoint& q) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    return dx * dx + dy * dy;
}

}  // namespace

bool IsDiagonalInside(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w) {
    const int s = TurningSense(ring);
    return InsideAngleAtTip(ring[tip.a], ring[tip.b], ring[tip.c], ring[w], s) && !CrossesAnEdge(ring, tip.a, w);
}

std::optional<std::size_t> DeepestPointInTip(std::span<const PlanePoint> ring, const TipCorner& tip) {
    const PlanePoint& a = ring[tip.a];
    const PlanePoint& b = ring[tip.b];
    const PlanePoint& c = ring[tip.c];
    // Distances from the line b-c compare as cross products towards a's side.
    const int side = Orient(b, c, a);
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i == tip.a || i == tip.b || i == tip.c || !InClosedTriangle(b, a, c, ring[i])) continue;
        if (!best) {
            best = i;
            continue;
        }
        const int deeper = side * CrossSign(b, c, ring[*best], ring[i]);
        if (deeper > 0 || (deeper == 0 && SquaredDistance(ring[i], a) < SquaredDistance(ring[*best], a))) best = i;
    }
    return best;
}

bool OutlineEntersEar(std::span<const PlanePoint> ring, const TipCorner& tip) {
    const std::array<PlanePoint, 3> ear{ring[tip.b], ring[tip.a], ring[tip.c]};
    if (Orient(ear[0], ear[1], ear[2]) == 0) return false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& next = ring[(i + 1) % n];
        if (ProperlyCross(ear[0], ear[2], ring[i], next)) return true;
        if (i == tip.a || i == tip.b || i == tip.c || !InClosedTriangle(ear[0], ear[1], ear[2], ring[i])) continue;
        if (EntersTriangle(ear, ring[i], next) || EntersTriangle(ear, ring[i], ring[(i + n - 1) % n])) return true;
    }
    return false;
}

std::optional<std::size_t> CopyShuttingTheEar(std::span<const PlanePoint> ring, std::span<const std::int32_t> sites,
                                              const TipCorner& tip) {
    const std::size_t n = ring.size();
    const int s = TurningSense(ring);
    const PlanePoint& b = ring[tip.b];
    const PlanePoint& c = ring[tip.c];
    const int turn = s * Orient(b, ring[tip.a], c);
    for (std::size_t j = 0; j < n; ++j) {
        // A copy next to the tip would split off no triangle.
        if (j == tip.a || j == tip.b || j == tip.c || sites[j] != sites[tip.a]) continue;
        // A tip reflex by its own neighbours has no ear at all.
        if (turn < 0) return j;
        if (turn == 0) continue;
        const PlanePoint& before = ring[(j + n - 1) % n];
        const PlanePoint& after = ring[(j + 1) % n];
        if (!IsReflex(before, ring[j], after, s)) continue;
        // The copy's outside is the convex cone from `before` round to `after`.
        const auto outside = [&](const PlanePoint& x) {
            return s * Orient(ring[j], before, x) >= 0 && s * Orient(ring[j], x, after) >= 0;
        };
        if (outside(b) && outside(c)) return j;
    }
    return std::nullopt;
}

bool IsDiagonalInsideAtPinches(std::span<const PlanePoint> ring, std::span<const std::int32_t> sites,
                               const TipCorner& tip, std::size_t w) {
    const std::size_t n = ring.size();
    const int s = TurningSense(ring);
    const auto insideAt = [&](std::size_t j, const PlanePoint& target) {
        return InsideAngleAtTip(ring[j], ring[(j + n - 1) % n], ring[(j + 1) % n], target, s);
    };
    for (const auto& [end, other] : {std::pair{tip.a, w}, std::pair{w, tip.a}}) {
        for (std::size_t j = 0; j < n; ++j) {
            if (j == end || sites[j] != sites[end]) continue;
            if (IsReflex(ring[(j + n - 1) % n], ring[j], ring[(j + 1) % n], s) && !insideAt(j, ring[other])) return false;
        }
    }
    return true;
}

bool IsDiagonalToATouchingPoint(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w) {
    const std::size_t n = ring.size();
    const int s = TurningSense(ring);
    return InsideAngleAtTip(ring[w], ring[(w + n - 1) % n], ring[(w + 1) % n], ring[tip.a], s) &&
           s * RingAreaSign(CyclicRun(ring, tip.a, w)) >= 0 && s * RingAreaSign(CyclicRun(ring, w, tip.a)) >= 0;
}

bool IsReflexTip(std::span<const PlanePoint> ring, const TipCorner& tip) {
    return IsReflex(ring[tip.b], ring[tip.a], ring[tip.c], TurningSense(ring));
}

bool LiesOnEdgeSeenAlongAxis(std::span<const PlanePoint> ring, std::size_t p, std::size_t edge) {
    const PlanePoint& q = ring[edge];
    const PlanePoint& r = ring[(edge + 1) % ring.size()];
    return !SamePlace(ring[p], q) && !SamePlace(ring[p], r) && OnClosedSegment(q, r, ring[p]);
}

bool LiesOnSegmentInSpace(const Vector3& p, const Vector3& q, const Vector3& r) {
    if (p == q || p == r) return false;
    for (std::int32_t axis = 0; axis < 3; ++axis) {
        const PlanePoint pp = DropAxis(p, axis);
        const PlanePoint qq = DropAxis(q, axis);
        const PlanePoint rr = DropAxis(r, axis);
        if (!OnClosedSegment(qq, rr, pp)) return false;
    }
    return true;
}

}  // namespace zan
