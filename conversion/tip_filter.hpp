// Which points the tip test need not ask the host about: those that see the
// tip triangle's corners under an angle sum on one side of the threshold that
// counts as inside, or on the other, whatever the host's rounding.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "contract/host_services.hpp"
#include "conversion/exact_orient.hpp"

namespace zan {

// The tip test adds the three angles under which a point P sees the corners
// A, B, C and counts P as inside above 359 degrees. Two reasons for a sum
// below that whatever the host's rounding, proved below: a point far from the
// triangle is left out at a glance, a nearer one on our own measure; never when a coordinate or a square involved is not a
// finite normal number (then we cannot trust our own arithmetic). Only the
// points that could pass, and those we cannot measure, go to the host.
//
// The sphere. Let O and R be the centre and radius of any sphere holding the
// corners, and |OP| = d > R. Seen from P the ball lies in the cone around PO
// of half angle asin(R / d), so P sees any two corners under at most
// 2 asin(R / d). For d >= 1.19 R that is below 114.3 degrees and the sum below
// 343. We test d > 1.2 R with the smallest sphere as rounding lets us find it
// (on the longest edge's midpoint for a right or obtuse triangle, the
// circumsphere otherwise); R is measured from the computed centre to the
// corners, so the sphere holds them whatever the centre's rounding, and our
// rounding of d and R, a few units in the last place, is far inside the step
// from 1.2 to 1.19.
//
// In the plane. A point in the plane of a triangle with area, outside it,
// sees the corners within less than 180 degrees, and the widest of the three
// angles is the sum of the other two: the sum is twice the widest. Above
// 358.99 degrees the widest passes 179.495, so the point sees an edge e under
// more than that and lies within |e| tan(0.2525 degrees) = 0.0022 |e| of it,
// on the inner side of the other two edges' lines or as near beyond them. So
// a point of the triangle's plane more than 0.0023 L (L the longest edge)
// beyond one edge's line cannot pass 358.99, far below 359. Exact when
// the corners and the point share a coordinate (an outline flat in an axis
// plane); rounding of the distances, within 1e-14 L inside the sphere where
// we use them, is far inside the step from 0.0022 to 0.0023.
//
// The bound in the plane. A point P of that plane outside the triangle sees
// the three corners within a half-turn; if B and C are the two seen farthest
// apart, the sum is twice the angle BPC. The points that see a segment under
// at least 180 - t degrees lie within two circular arcs through its ends
// that meet the segment at t, so between the segment and those arcs'
// tangents there: in the rhombus on the segment with angles t at its ends,
// whose other corners lie half the segment's length times tan t off its
// midpoint. With tan t = 0.01 (t = 0.5729), a point outside the convex hull
// of the corners and the three rhombi has an angle sum below 360 - 2t =
// 358.85 degrees, well below the threshold beyond our rounding, and within
// the sphere its squares are finite (we use the bound only where 4 (1.2 R)^2
// is); they are trusted too unless the point lies within kNearCorner of a
// corner: so a point more than kNearCorner outside that hull is left out.
//
// Our own sum. Nearer points we measure ourselves, first at a glance: let
// u, v, w be the unit vectors from P to the corners. The angles are the sides
// of the spherical triangle uvw, and by Girard's theorem applied to its polar
// triangle, 360 degrees minus their sum is the area of the set of unit n with
// n.u, n.v, n.w >= 0. If a unit m has m.u, m.v, m.w > sin t, every n within t
// of m is in that set, which then holds a cap of area 2 pi (1 - cos t): the
// sum is at most 360 cos t. With m along the bisector of the two vectors
// farthest apart and sin t = 0.08, that is 358.84 degrees. Otherwise we add
// the angles, each as atan2(|u x v|, u.v) of the unit vectors (the cross product
// of two long vectors may overflow), accurate to a few units in the last
// place everywhere. The host works from the same vectors; an angle taken as
// the arc cosine of a rounded cosine is at worst off by the square root of
// twice its relative error, in radians: near 0 and 180 degrees below 1e-5
// degrees for any host that rounds its doubles, so the host's sum lies within
// 3e-5 degrees of the true one, and ours within a few units in the last
// place. So where our sum (or bound) is below 359 - 1e-4 degrees, the host's
// cannot pass 359, and where ours is above 359 + 1e-4 the host's passes it,
// provided the host's own lengths are finite and nonzero:
// for that our squares must lie between kSmallestSquare and kLargestSquare.
//
// What is left to the host: a point on a corner (a zero-length vector, whose
// angle is the host's to say), squares we cannot trust, and sums within the
// margin of 359.
enum class TipVerdict { Outside, Inside, Undecided };

class TipFilter {
public:
    TipFilter(const Vector3& a, const Vector3& b, const Vector3& c);

    // Outside only when p certainly sees the corners under less than 359
    // degrees in all, Inside only when certainly under more.
    TipVerdict Judge(const Vector3& p) const;

    // The sphere's centre and (1.2 R) squared, or zero when the sphere leaves
    // nothing out: every point it does not leave out lies within.
    const Vector3& Centre() const { return centre_; }
    double ReachSquared() const { return reachSquared_; }
    // The axis whose coordinate the corners share when points in their plane
    // are left out by their place in it, or -1.
    std::int32_t SharedAxis() const { return sharedAxis_; }
    // Seen along SharedAxis(), the corners, counter-clockwise, of the bound in
    // the plane as offsets from the first corner: every point of that plane
    // within the sphere more than BoundMargin() outside it is left out.
    // Empty when there is no such bound.
    std::span<const PlanePoint> Bound() const { return {bound_.data(), boundSize_}; }
    static double BoundMargin();

private:
    void MakeBound();
    bool BeyondAnEdgeInPlane(const Vector3& p) const;
    TipVerdict JudgeAngleSum(const Vector3& p) const;

    Vector3 a_;
    Vector3 b_;
    Vector3 c_;
    Vector3 centre_{};
    double reachSquared_ = 0.0;
    // The coordinate the corners share, or -1; the corners seen along it, the
    // factors that turn an edge's cross product into the distance to the
    // inner side of its line, and how far beyond a line a point may lie.
    std::int32_t sharedAxis_ = -1;
    PlanePoint plane_[3];
    double toInnerDistance_[3] = {};
    double edgeMargin_ = 0.0;
    std::array<PlanePoint, 9> bound_{};
    std::size_t boundSize_ = 0;
};

}  // namespace zan
