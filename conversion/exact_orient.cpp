#include "conversion/exact_orient.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "conversion/exact_sum.hpp"
#include "conversion/tolerances.hpp"

namespace zan {

namespace {

// Bound on the rounding error of (a - b)(c - d) - (e - f)(g - h) relative to
// the magnitudes of its two products (Shewchuk, "Adaptive Precision
// Floating-Point Arithmetic", 1997).
constexpr double kCrossErrorBound = (3.0 + 16.0 * kUnitRoundoff) * kUnitRoundoff;

int SignBeyond(double value, double bound) {
    if (value > bound) return 1;
    if (-value > bound) return -1;
    return 0;
}

}  // namespace

PlanePoint DropAxis(const Vector3& p, std::int32_t axis) {
    switch (axis) {
        case 0: return {p[1], p[2]};
        case 1: return {p[2], p[0]};
        default: return {p[0], p[1]};
    }
}

int CrossSign(const PlanePoint& u0, const PlanePoint& u1, const PlanePoint& v0, const PlanePoint& v1) {
    const double ux = u1.x - u0.x;
    const double uy = u1.y - u0.y;
    const double vx = v1.x - v0.x;
    const double vy = v1.y - v0.y;
    const double left = ux * vy;
    const double right = uy * vx;
    const double bound = kCrossErrorBound * (std::fabs(left) + std::fabs(right));
    if (const int sign = SignBeyond(left - right, bound)) return sign;
    // A difference of doubles is zero only when they are equal, so a zero
    // factor on each side makes both products cancel term by term below.
    if ((ux == 0.0 || vy == 0.0) && (uy == 0.0 || vx == 0.0)) return 0;
    // The same or the opposite segment: parallel, whatever the rounding of the differences.
    const auto same = [](const PlanePoint& p, const PlanePoint& q) { return p.x == q.x && p.y == q.y; };
    if ((same(u0, v0) && same(u1, v1)) || (same(u0, v1) && same(u1, v0))) return 0;

    // (u1x - u0x)(v1y - v0y) - (u1y - u0y)(v1x - v0x), multiplied out.
    Expansion<FixedParts<16>> det;
    det.AddProduct(u1.x, v1.y);
    det.AddProduct(-u1.x, v0.y);
    det.AddProduct(-u0.x, v1.y);
    det.AddProduct(u0.x, v0.y);
    det.AddProduct(-u1.y, v1.x);
    det.AddProduct(u1.y, v0.x);
    det.AddProduct(u0.y, v1.x);
    det.AddProduct(-u0.y, v0.x);
    return det.Sign();
}

int RingAreaSign(std::span<const PlanePoint> ring) {
    const std::size_t n = ring.size();
    double sum = 0.0;
    double magnitude = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = ring[i];
        const PlanePoint& q = ring[(i + 1) % n];
        const double left = p.x * q.y;
        const double right = q.x * p.y;
        sum += left - right;
        magnitude += std::fabs(left) + std::fabs(right);
    }
    // Recursive summation of n terms errs by less than (n + 2) eps times the
    // sum of magnitudes; twice that also covers the rounding of the magnitudes.
    const double bound = 2.0 * (static_cast<double>(n) + 2.0) * kUnitRoundoff * magnitude;
    if (const int sign = SignBeyond(sum, bound)) return sign;

    ExactSum area;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = ring[i];
        const PlanePoint& q = ring[(i + 1) % n];
        area.AddProduct(p.x, q.y);
        area.AddProduct(-q.x, p.y);
    }
    return area.Sign();
}

}  // namespace zan
