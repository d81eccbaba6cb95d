#include "conversion/tip_filter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zan {

namespace {

constexpr double kReach = 1.2;
constexpr double kInsideAngleSum = 359.0;
constexpr double kAngleMargin = 1e-4;
constexpr double kConeSine = 0.08;
constexpr double kLensWidth = 0.0023;
// Below this squares lose digits to underflow.
constexpr double kSmallestSquare = 1e-280;
// Above this the host's product of two lengths may overflow.
constexpr double kLargestSquare = 1e300;
// Nearer than this to a corner a point's square may fall below kSmallestSquare.
constexpr double kNearCorner = 1.1e-140;
// tan t for the rhombi on the edges.
constexpr double kRhombusSlope = 0.01;

Vector3 Minus(const Vector3& p, const Vector3& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
double Dot(const Vector3& u, const Vector3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
Vector3 Cross(const Vector3& u, const Vector3& v) {
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
double SquaredDistance(const Vector3& p, const Vector3& q) {
    const Vector3 d = Minus(p, q);
    return Dot(d, d);
}
bool IsTrustedSquare(double square) { return std::isfinite(square) && square >= kSmallestSquare; }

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

// The convex hull, counter-clockwise, of the points, by the monotone chain
// with exact turns; its size comes back and its corners replace the first ones.
std::size_t ConvexHull(std::span<PlanePoint> points) {
    std::sort(points.begin(), points.end(),
              [](const PlanePoint& p, const PlanePoint& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    std::array<PlanePoint, 18> chain{};
    std::size_t size = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t start = size;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const PlanePoint& p = pass == 0 ? points[k] : points[points.size() - 1 - k];
            while (size >= start + 2 && Orient(chain[size - 2], chain[size - 1], p) <= 0) --size;
            chain[size++] = p;
        }
        --size;  // the last of each pass starts the other
    }
    std::copy_n(chain.begin(), size, points.begin());
    return size;
}

}  // namespace

double TipFilter::BoundMargin() { return kNearCorner; }

// The corners and the rhombi's other corners, as offsets from the first corner.
void TipFilter::MakeBound() {
    std::array<PlanePoint, 9> points{};
    std::size_t size = 0;
    for (std::size_t e = 0; e < 3; ++e) {
        const PlanePoint u{plane_[e].x - plane_[0].x, plane_[e].y - plane_[0].y};
        const PlanePoint& next = plane_[(e + 1) % 3];
        const PlanePoint v{next.x - plane_[0].x, next.y - plane_[0].y};
        const PlanePoint middle{(u.x + v.x) / 2, (u.y + v.y) / 2};
        const PlanePoint off{-(v.y - u.y) * kRhombusSlope / 2, (v.x - u.x) * kRhombusSlope / 2};
        points[size++] = u;
        points[size++] = {middle.x + off.x, middle.y + off.y};
        points[size++] = {middle.x - off.x, middle.y - off.y};
    }
    boundSize_ = ConvexHull(points);
    std::copy_n(points.begin(), boundSize_, bound_.begin());
}

TipFilter::TipFilter(const Vector3& a, const Vector3& b, const Vector3& c)
    : a_(a), b_(b), c_(c), centre_(SmallestSphereCentre(a, b, c)) {
    const double radiusSquared = std::max(
        {SquaredDistance(centre_, a), SquaredDistance(centre_, b), SquaredDistance(centre_, c)});
    reachSquared_ = kReach * kReach * radiusSquared;
    if (!std::isfinite(reachSquared_) || !IsTrustedSquare(radiusSquared)) reachSquared_ = 0.0;
    for (std::int32_t k = 0; k < 3 && reachSquared_ != 0.0; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (a[i] != b[i] || a[i] != c[i]) continue;
        plane_[0] = DropAxis(a, k);
        plane_[1] = DropAxis(b, k);
        plane_[2] = DropAxis(c, k);
        const int turn = Orient(plane_[0], plane_[1], plane_[2]);
        if (turn == 0) break;
        double longest = 0;
        for (std::size_t e = 0; e < 3; ++e) {
            const PlanePoint& u = plane_[e];
            const PlanePoint& v = plane_[(e + 1) % 3];
            const double length = std::hypot(v.x - u.x, v.y - u.y);
            toInnerDistance_[e] = turn / length;
            longest = std::max(longest, length);
        }
        sharedAxis_ = k;
        edgeMargin_ = kLensWidth * longest;
        if (std::isfinite(4 * reachSquared_)) MakeBound();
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
        moderate = moderate && square <= kLargestSquare;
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
