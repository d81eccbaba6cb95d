// Where a split may cut the outline: a diagonal from the tip that stays inside
// it. Decided on the outline's points projected to the plane, exactly. These
// are the tests on single points, edges and angles; the conversion asks them
// of the points and edges near the tip alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "conversion/exact_orient.hpp"

namespace zan {

// Positions in the ring of the tip and of the points before and after it.
struct TipCorner {
    std::size_t a;
    std::size_t b;
    std::size_t c;
};

// Whether w lies inside the angle at tip a between b and c, for a ring of
// turning sense s (s * Orient > 0 means "to the inside").
bool InsideAngleAtTip(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c, const PlanePoint& w, int s);

// Whether p turns against a ring of turning sense s.
bool IsReflex(const PlanePoint& before, const PlanePoint& p, const PlanePoint& after, int s);

// Whether r lies on the closed segment p-q.
bool OnClosedSegment(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r);

bool InClosedTriangle(const PlanePoint& b, const PlanePoint& a, const PlanePoint& c, const PlanePoint& p);

// Whether the edge from p, a point of the closed triangle t, towards q starts
// into t's interior.
bool EntersTriangle(const std::array<PlanePoint, 3>& t, const PlanePoint& p, const PlanePoint& q);

inline bool SamePoint(const PlanePoint& p, const PlanePoint& q) { return p.x == q.x && p.y == q.y; }
// Whether p is one of t's corners.
inline bool IsCorner(const std::array<PlanePoint, 3>& t, const PlanePoint& p) {
    return SamePoint(t[0], p) || SamePoint(t[1], p) || SamePoint(t[2], p);
}

// Whether candidate lies deeper in the tip triangle (b, a, c) than best:
// farther from the line b-c, or as far and nearer to a. side = Orient(b, c, a).
bool IsDeeperInTip(const PlanePoint& b, const PlanePoint& c, const PlanePoint& a, int side, const PlanePoint& best,
                   const PlanePoint& candidate);

// How the deepest point of the closed box from `low` to `high` lies against
// `than` by the distance from the line b-c towards a's side: +1 farther, 0 as
// far, -1 nearer. Exact on coordinates trusted for area.
int DeepestInBox(const PlanePoint& b, const PlanePoint& c, int side, const PlanePoint& than, const PlanePoint& low,
                 const PlanePoint& high);

// Whether a point of that box may lie in the tip triangle as deep as best or
// deeper, by IsDeeperInTip's measure: false only where every point of it is
// shallower. Exact on coordinates trusted for area.
bool MayLieAsDeepInTip(const PlanePoint& b, const PlanePoint& c, const PlanePoint& a, int side, const PlanePoint& best,
                       const PlanePoint& low, const PlanePoint& high);

// Whether `other`, another point at the tip's site, reflex by its own
// neighbours before and after in a ring of turning sense s, has the tip's
// neighbours b and c on its outside: the convex cone from `before` round to
// `after`.
bool OutsideHoldsTheEar(const PlanePoint& before, const PlanePoint& other, const PlanePoint& after, const PlanePoint& b,
                        const PlanePoint& c, int s);

// Whether p lies on the edge q-r, between its ends, seen along the axis.
bool LiesOnEdgeInPlane(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r);

// Whether p lies on the segment q-r in space, between its ends, exactly.
bool LiesOnSegmentInSpace(const Vector3& p, const Vector3& q, const Vector3& r);

// Whether the diagonal from the tip to w, a point where the outline touches
// itself, is one: it arrives inside w's own angle, judged by w's neighbours
// in the ring, and neither part it leaves turns against the ring (as a part
// does that a diagonal along an edge cuts from a loop turning the other way).
// s is the ring's turning sense.
bool IsDiagonalToATouchingPoint(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w, int s);

// The ring's turning sense: -1 when its area is negative, else +1.
inline int TurningSense(std::span<const PlanePoint> ring) { return RingAreaSign(ring) < 0 ? -1 : 1; }

}  // namespace zan
