#include "conversion/split_check.hpp"

#include <algorithm>
#include <vector>

namespace zan {

namespace {

// The ring's points from position `from` on through `to`, as the part a split
// between them leaves.
std::vector<PlanePoint> CyclicRun(std::span<const PlanePoint> ring, std::size_t from, std::size_t to) {
    std::vector<PlanePoint> run;
    for (std::size_t i = from; i != to; i = (i + 1) % ring.size()) run.push_back(ring[i]);
    run.push_back(ring[to]);
    return run;
}

double SquaredDistance(const PlanePoint& p, const PlanePoint& q) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    return dx * dx + dy * dy;
}

}  // namespace

bool InsideAngleAtTip(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c, const PlanePoint& w, int s) {
    const int t = s * Orient(b, a, c);
    if (t > 0) return s * Orient(a, c, w) >= 0 && s * Orient(a, w, b) >= 0;
    if (t < 0) return !(s * Orient(a, b, w) > 0 && s * Orient(a, w, c) > 0);
    return s * Orient(a, c, w) >= 0;
}

bool IsReflex(const PlanePoint& before, const PlanePoint& p, const PlanePoint& after, int s) {
    return s * Orient(before, p, after) < 0;
}

bool OnClosedSegment(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y) && Orient(p, q, r) == 0;
}

bool InClosedTriangle(const PlanePoint& b, const PlanePoint& a, const PlanePoint& c, const PlanePoint& p) {
    const int o = Orient(b, a, c);
    if (o == 0) return OnClosedSegment(b, a, p) || OnClosedSegment(a, c, p) || OnClosedSegment(c, b, p);
    const auto onInnerSide = [o](int side) { return side == 0 || side == o; };
    return onInnerSide(Orient(b, a, p)) && onInnerSide(Orient(a, c, p)) && onInnerSide(Orient(c, b, p));
}

// q lies strictly inside every side line through p (for a point inside,
// through none, every q does).
bool EntersTriangle(const std::array<PlanePoint, 3>& t, const PlanePoint& p, const PlanePoint& q) {
    const int o = Orient(t[0], t[1], t[2]);
    for (int i = 0; i < 3; ++i) {
        const PlanePoint& u = t[i];
        const PlanePoint& v = t[(i + 1) % 3];
        if (Orient(u, v, p) == 0 && Orient(u, v, q) != o) return false;
    }
    return true;
}

// Distances from the line b-c compare as cross products towards a's side.
bool IsDeeperInTip(const PlanePoint& b, const PlanePoint& c, const PlanePoint& a, int side, const PlanePoint& best,
                   const PlanePoint& candidate) {
    const int deeper = side * CrossSign(b, c, best, candidate);
    return deeper > 0 || (deeper == 0 && SquaredDistance(candidate, a) < SquaredDistance(best, a));
}

// Depth from b-c is linear: no point of the box lies deeper than its corner
// farthest along the normal of b-c towards a's side, whose signs those of
// the differences of b's and c's coordinates give exactly.
int DeepestInBox(const PlanePoint& b, const PlanePoint& c, int side, const PlanePoint& than, const PlanePoint& low,
                 const PlanePoint& high) {
    const PlanePoint deepest{side * (b.y - c.y) > 0 ? high.x : low.x, side * (c.x - b.x) > 0 ? high.y : low.y};
    return side * CrossSign(b, c, than, deepest);
}

// The squared distance as computed grows with each coordinate's distance
// from a's, so no point of the box lies nearer a than its point nearest a.
bool MayLieAsDeepInTip(const PlanePoint& b, const PlanePoint& c, const PlanePoint& a, int side, const PlanePoint& best,
                       const PlanePoint& low, const PlanePoint& high) {
    const int deepest = DeepestInBox(b, c, side, best, low, high);
    const PlanePoint nearest{std::clamp(a.x, low.x, high.x), std::clamp(a.y, low.y, high.y)};
    return deepest > 0 || (deepest == 0 && !(SquaredDistance(nearest, a) > SquaredDistance(best, a)));
}

bool OutsideHoldsTheEar(const PlanePoint& before, const PlanePoint& other, const PlanePoint& after, const PlanePoint& b,
                        const PlanePoint& c, int s) {
    if (!IsReflex(before, other, after, s)) return false;
    const auto outside = [&](const PlanePoint& x) {
        return s * Orient(other, before, x) >= 0 && s * Orient(other, x, after) >= 0;
    };
    return outside(b) && outside(c);
}

bool LiesOnEdgeInPlane(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r) {
    return !SamePoint(p, q) && !SamePoint(p, r) && OnClosedSegment(q, r, p);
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

bool IsDiagonalToATouchingPoint(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w, int s) {
    const std::size_t n = ring.size();
    return InsideAngleAtTip(ring[w], ring[(w + n - 1) % n], ring[(w + 1) % n], ring[tip.a], s) &&
           s * RingAreaSign(CyclicRun(ring, tip.a, w)) >= 0 && s * RingAreaSign(CyclicRun(ring, w, tip.a)) >= 0;
}

}  // namespace zan
