#include "conversion/exact_orient.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "conversion/exact_sum.hpp"
#include "conversion/tolerances.hpp"

namespace zan {

namespace {

// Bound on the rounding error of (a - b)(c - d) - (e - f)(g - h) relative to
// the magnitudes of its two products (Shewchuk, "Adaptive Precision
// Floating-Point Arithmetic", 1997).
constexpr double kCrossErrorBound = (3.0 + 16.0 * kUnitRoundoff) * kUnitRoundoff;

// A product that underflows errs by up to half the least subnormal, which no
// bound relative to its size covers.
constexpr double kUnderflowError = 0x1p-1074;

int SignBeyond(double value, double bound) {
    if (value > bound) return 1;
    if (-value > bound) return -1;
    return 0;
}

// The exact sign of the sum of the products, however small; 0 where one is
// not finite, as an expansion has it.
template <class Parts, class Products>
int ExactSignOfProducts(const Products& products) {
    bool split = true;
    for (const auto& [a, b] : products) split = split && exact_arithmetic::SplitsExactly(a, b);
    if (split) {
        Expansion<Parts> sum;
        for (const auto& [a, b] : products) sum.AddProduct(a, b);
        return sum.Sign();
    }
    for (const auto& [a, b] : products)
        if (!std::isfinite(a * b)) return 0;
    WideSum sum;
    for (const auto& [a, b] : products) sum.AddProduct(a, b);
    return sum.Sign();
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
    const double bound = kCrossErrorBound * (std::fabs(left) + std::fabs(right)) + 2 * kUnderflowError;
    if (const int sign = SignBeyond(left - right, bound)) return sign;
    // A difference of doubles is zero only when they are equal, so a zero
    // factor on each side makes both products cancel term by term below.
    if ((ux == 0.0 || vy == 0.0) && (uy == 0.0 || vx == 0.0)) return 0;
    // The same or the opposite segment: parallel, whatever the rounding of the differences.
    const auto same = [](const PlanePoint& p, const PlanePoint& q) { return p.x == q.x && p.y == q.y; };
    if ((same(u0, v0) && same(u1, v1)) || (same(u0, v1) && same(u1, v0))) return 0;

    // (u1x - u0x)(v1y - v0y) - (u1y - u0y)(v1x - v0x), multiplied out.
    const std::array<std::pair<double, double>, 8> products{{{u1.x, v1.y},
                                                             {-u1.x, v0.y},
                                                             {-u0.x, v1.y},
                                                             {u0.x, v0.y},
                                                             {-u1.y, v1.x},
                                                             {u1.y, v0.x},
                                                             {u0.y, v1.x},
                                                             {-u0.y, v0.x}}};
    // Sixteen parts at most, with room up to where an expansion compresses.
    return ExactSignOfProducts<FixedParts<33>>(products);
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
    const double bound = 2.0 * (static_cast<double>(n) + 2.0) * kUnitRoundoff * magnitude +
                         2.0 * static_cast<double>(n) * kUnderflowError;
    if (const int sign = SignBeyond(sum, bound)) return sign;

    std::vector<std::pair<double, double>> products;
    products.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = ring[i];
        const PlanePoint& q = ring[(i + 1) % n];
        products.emplace_back(p.x, q.y);
        products.emplace_back(-q.x, p.y);
    }
    return ExactSignOfProducts<std::vector<double>>(products);
}

}  // namespace zan
