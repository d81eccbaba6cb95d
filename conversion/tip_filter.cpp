#include "conversion/tip_filter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "conversion/point_index.hpp"
#include "conversion/tolerances.hpp"

// The tip test adds the three angles under which a point P sees the corners
// A, B, C and counts P as inside above 359 degrees. Two reasons for a sum
// below that whatever the host's rounding, proved below: a point far from the
// triangle is left out at a glance, a nearer one on our own measure; never
// when a coordinate or a square involved is not a finite normal number (then
// we cannot trust our own arithmetic). Only the points that could pass, and
// those we cannot measure, go to the host.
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
// midpoint; and within the arcs' height, half the length times tan(t / 2),
// of the segment. With tan t = 0.0089 (t = 0.5099), a point outside the
// triangle and the three rhombi has an angle sum below 360 - 2t = 358.98
// degrees, well below the threshold beyond our rounding, and within the
// sphere its squares are finite (we use the bound only where 4 (1.2 R)^2
// is); they are trusted too unless the point lies within kNearCorner of a
// corner: so a point more than kNearCorner outside the convex hull of the
// triangle and the rhombi, or outside any line that holds that hull, is left
// out, and so is one outside the box of the triangle and the rhombi cut to
// the arcs' height.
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
// for that our squares must lie between kSmallestTrustedSquare and
// kLargestTrustedSquare.
//
// What is left to the host: a point on a corner (a zero-length vector, whose
// angle is the host's to say), squares we cannot trust, and sums within the
// margin of 359.

namespace zan {

namespace {

constexpr double kReach = 1.2;
constexpr double kAngleMargin = 1e-4;
constexpr double kConeSine = 0.08;
constexpr double kLensWidth = 0.0023;
// Nearer than this to a corner a point's square may fall below kSmallestTrustedSquare.
constexpr double kNearCorner = 1.1e-140;
// tan t for the rhombi on the edges, and t's cosine and sine; the arcs'
// height, at most kRhombusHeight times the edge's length.
constexpr double kRhombusSlope = 0.0089;
constexpr double kRhombusHeight = 0.00223;
const double kRhombusCos = 1 / std::sqrt(1 + kRhombusSlope * kRhombusSlope);
const double kRhombusSin = kRhombusSlope * kRhombusCos;

Vector3 Minus(const Vector3& p, const Vector3& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
double Dot(const Vector3& u, const Vector3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
Vector3 Cross(const Vector3& u, const Vector3& v) {
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
double SquaredDistance(const Vector3& p, const Vector3& q) {
    const Vector3 d = Minus(p, q);
    return Dot(d, d);
}
bool IsTrustedSquare(double square) { return std::isfinite(square) && square >= kSmallestTrustedSquare; }

double AngleDegrees(const Vector3& u, const Vector3& v) {
    const Vector3 normal = Cross(u, v);
    return std::atan2(std::sqrt(Dot(normal, normal)), Dot(u, v)) * (180.0 / std::numbers::pi);
}

Vector3 Unit(const Vector3& v) {
    const double length = std::sqrt(Dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Whether the unit vectors lie within a cone of half angle below 90 - t
// degrees, sin t = kConeSine, around the bisector of the two farthest apart:
// then the angles between them add up to at most 360 cos t.
bool InNarrowCone(const Vector3 (&unit)[3]) {
    std::size_t first = 0;
    double least = 2;
    for (std::size_t i = 0; i < 3; ++i) {
        const double cosine = Dot(unit[i], unit[(i + 1) % 3]);
        if (cosine < least) {
            least = cosine;
            first = i;
        }
    }
    const Vector3& u = unit[first];
    const Vector3& v = unit[(first + 1) % 3];
    const Vector3 sum{u[0] + v[0], u[1] + v[1], u[2] + v[2]};
    // Directions nearly opposite: no narrow cone holds them.
    if (!(Dot(sum, sum) > 1e-6)) return false;
    const Vector3 m = Unit(sum);
    return Dot(m, unit[0]) > kConeSine && Dot(m, unit[1]) > kConeSine && Dot(m, unit[2]) > kConeSine;
}

Vector3 Midpoint(const Vector3& p, const Vector3& q) {
    return {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
}

// Centre of the circle through the corners: c + ((|u|² v - |v|² u) x (u x v)) / (2 |u x v|²).
Vector3 Circumcentre(const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 u = Minus(a, c);
    const Vector3 v = Minus(b, c);
    const Vector3 normal = Cross(u, v);
    const double uu = Dot(u, u);
    const double vv = Dot(v, v);
    const Vector3 toCentre = Cross({uu * v[0] - vv * u[0], uu * v[1] - vv * u[1], uu * v[2] - vv * u[2]}, normal);
    const double scale = 2 * Dot(normal, normal);
    return {c[0] + toCentre[0] / scale, c[1] + toCentre[1] / scale, c[2] + toCentre[2] / scale};
}

// A corner whose angle is right or obtuse leaves the longest edge as the
// smallest sphere's diameter.
Vector3 SmallestSphereCentre(const Vector3& a, const Vector3& b, const Vector3& c) {
    if (Dot(Minus(b, a), Minus(c, a)) <= 0) return Midpoint(b, c);
    if (Dot(Minus(a, b), Minus(c, b)) <= 0) return Midpoint(a, c);
    if (Dot(Minus(a, c), Minus(b, c)) <= 0) return Midpoint(a, b);
    return Circumcentre(a, b, c);
}

}  // namespace

double TipFilter::BoundMargin() { return kNearCorner; }

// The box of the rhombi cut to the arcs' height, as offsets from the first
// corner. Each rhombus adds the points at the arcs' height on either side of
// its edge, where it meets them near each end: their box is that of those two
// ends grown by the height's offset, as each offset's sign turns.
void TipFilter::MakeBoundBox() {
    PlaneBox box{0, 0, 0, 0};  // the first corner, at the origin
    for (std::size_t e = 0; e < 3; ++e) {
        const PlanePoint u = Offset(e);
        const PlanePoint v = Offset((e + 1) % 3);
        const PlanePoint edge{v.x - u.x, v.y - u.y};
        const double in = kRhombusHeight / kRhombusSlope;
        const double upX = std::fabs(edge.y * kRhombusHeight);
        const double upY = std::fabs(edge.x * kRhombusHeight);
        const PlanePoint from{u.x + edge.x * in, u.y + edge.y * in};
        const PlanePoint to{v.x - edge.x * in, v.y - edge.y * in};
        box.Grow({u.x, u.y, u.x, u.y});
        box.Grow({std::min(from.x, to.x) - upX, std::min(from.y, to.y) - upY, std::max(from.x, to.x) + upX,
                  std::max(from.y, to.y) + upY});
    }
    boundBox_ = box;
    hasBound_ = true;
}

// The lens's distances and, with a bound, the edges' directions and inward
// normals for its lines. Corners on one line count as turning either way: a
// point off the line sees them under twice the widest angle as well, so the
// lens and the bound hold as they do for a triangle with area.
void TipFilter::MakeLines() const {
    if (linesMade_) return;
    linesMade_ = true;
    const int orient = Orient(plane_[0], plane_[1], plane_[2]);
    const int turn = orient == 0 ? 1 : orient;
    double length[3];
    for (std::size_t e = 0; e < 3; ++e) {
        length[e] = SegmentLength(plane_[e], plane_[(e + 1) % 3]);
        toInnerDistance_[e] = turn / length[e];
    }
    edgeMargin_ = kLensWidth * std::max({length[0], length[1], length[2]});
    for (std::size_t e = 0; e < 3 && hasBound_; ++e) {
        const PlanePoint edge{plane_[(e + 1) % 3].x - plane_[e].x, plane_[(e + 1) % 3].y - plane_[e].y};
        along_[e] = {edge.x / length[e], edge.y / length[e]};
        inward_[e] = {-turn * along_[e].y, turn * along_[e].x};
    }
    if (orient == 0) KeepEdgesOfNoLength(length, turn);
}

// Two corners at one point: their edge has no line of its own for the
// lens, and takes another's direction for the bound's lines, which are
// moved out to hold the hull all the same.
void TipFilter::KeepEdgesOfNoLength(const double (&length)[3], int turn) const {
    for (std::size_t e = 0; e < 3; ++e) {
        if (length[e] > 0) continue;
        toInnerDistance_[e] = 0;
        along_[e] = along_[length[(e + 1) % 3] > 0 ? (e + 1) % 3 : (e + 2) % 3];
        inward_[e] = {-turn * along_[e].y, turn * along_[e].x};
    }
}

PlanePoint TipFilter::Offset(std::size_t corner) const {
    return {plane_[corner].x - plane_[0].x, plane_[corner].y - plane_[0].y};
}

// Each edge's two lines turn out by the rhombus's angle from its direction,
// one through each end, and are moved out to hold the corners and the
// rhombi's other corners: where the hull is the hexagon of the corners and
// the rhombi's outer corners, as it is unless a corner's angle nears 180
// degrees or a thin triangle's inner rhombus corner reaches past another
// edge, these lines are its sides; else they still hold every corner, so
// the hull, only less tightly.
// A side's least reach over the nine points comes from the corners' own: a
// rhombus's other corners lie its offset either way from its edge's middle,
// and the offset's reach is the edge's cross product with the side's normal,
// scaled, of which the three edges' come from two.
std::array<TipFilter::BoundSide, 6> TipFilter::BoundSides() const {
    MakeLines();
    const PlanePoint b = Offset(1);
    const PlanePoint c = Offset(2);
    std::array<BoundSide, 6> sides{};
    for (std::size_t k = 0; k < sides.size(); ++k) {
        const PlanePoint& along = along_[k / 2];
        const PlanePoint& in = inward_[k / 2];
        const double turn = k % 2 == 0 ? kRhombusSin : -kRhombusSin;
        const PlanePoint inward{kRhombusCos * in.x + turn * along.x, kRhombusCos * in.y + turn * along.y};
        // The first corner lies at the origin.
        const double toB = inward.x * b.x + inward.y * b.y;
        const double toC = inward.x * c.x + inward.y * c.y;
        const double acrossB = inward.y * b.x - inward.x * b.y;
        const double acrossC = inward.y * c.x - inward.x * c.y;
        const double half = kRhombusSlope / 2;
        const double corners = std::min(std::min(0.0, toB), toC);
        const double rhombi = std::min(
            std::min(toB / 2 - half * std::fabs(acrossB), (toB + toC) / 2 - half * std::fabs(acrossC - acrossB)),
            toC / 2 - half * std::fabs(acrossC));
        const double least = std::min(corners, rhombi);
        sides[k] = {inward, -least};
    }
    return sides;
}

TipFilter::TipFilter(const Vector3& a, const Vector3& b, const Vector3& c)
    : a_(a), b_(b), c_(c), centre_(SmallestSphereCentre(a, b, c)) {
    const double radiusSquared = std::max(std::max(SquaredDistance(centre_, a), SquaredDistance(centre_, b)),
                                          SquaredDistance(centre_, c));
    reachSquared_ = kReach * kReach * radiusSquared;
    if (!std::isfinite(reachSquared_) || !IsTrustedSquare(radiusSquared)) reachSquared_ = 0.0;
    for (std::int32_t k = 0; k < 3 && reachSquared_ != 0.0; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (a[i] != b[i] || a[i] != c[i]) continue;
        plane_[0] = DropAxis(a, k);
        plane_[1] = DropAxis(b, k);
        plane_[2] = DropAxis(c, k);
        // With a sphere the corners are not all at one point, so not in the plane.
        sharedAxis_ = k;
        if (std::isfinite(4 * reachSquared_)) MakeBoundBox();
        break;
    }
}

TipVerdict TipFilter::Judge(const Vector3& p) const {
    const double d = SquaredDistance(centre_, p);
    if (reachSquared_ != 0.0 && std::isfinite(d) && (d > reachSquared_ || BeyondAnEdgeInPlane(p)))
        return TipVerdict::Outside;
    return JudgeAngleSum(p);
}

// Set up only with a sphere, and asked only about points within it, where the
// distances' rounding is small.
bool TipFilter::BeyondAnEdgeInPlane(const Vector3& p) const {
    if (sharedAxis_ < 0 || p[static_cast<std::size_t>(sharedAxis_)] != a_[static_cast<std::size_t>(sharedAxis_)])
        return false;
    MakeLines();
    const PlanePoint q = DropAxis(p, sharedAxis_);
    for (std::size_t e = 0; e < 3; ++e) {
        const PlanePoint& u = plane_[e];
        const PlanePoint& v = plane_[(e + 1) % 3];
        const double inner = ((v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x)) * toInnerDistance_[e];
        if (inner < -edgeMargin_) return true;
    }
    return false;
}

TipVerdict TipFilter::JudgeAngleSum(const Vector3& p) const {
    const Vector3 to[] = {Minus(a_, p), Minus(b_, p), Minus(c_, p)};
    bool moderate = true;
    for (const Vector3& v : to) {
        const double square = Dot(v, v);
        if (!IsTrustedSquare(square)) return TipVerdict::Undecided;
        moderate = moderate && square <= kLargestTrustedSquare;
    }
    // Angles between the unit vectors: the cross product of two long vectors
    // may overflow where each one's square does not.
    const Vector3 unit[] = {Unit(to[0]), Unit(to[1]), Unit(to[2])};
    if (InNarrowCone(unit)) return TipVerdict::Outside;
    const double sum = AngleDegrees(unit[0], unit[1]) + AngleDegrees(unit[1], unit[2]) + AngleDegrees(unit[2], unit[0]);
    if (sum < kInsideAngleSum - kAngleMargin) return TipVerdict::Outside;
    if (moderate && sum > kInsideAngleSum + kAngleMargin) return TipVerdict::Inside;
    return TipVerdict::Undecided;
}

}  // namespace zan
