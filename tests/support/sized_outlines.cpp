/*
 * Builds closed outlines of a requested size, each named after its shape and the size asked for.
 * SizedOutline maps a shape name to a generator and throws std::invalid_argument for an unknown
 * one; the generators can also be called directly. They share no state, since NoisyStar seeds its
 * own generator on each call, so equal arguments repeat the same draws.
 */
#include "tests/support/sized_outlines.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace zan::testing {

namespace {

// mt19937 is fully specified; the standard's distributions are not, so the
// draw in [0, 1) is made here.
double UnitDraw(std::mt19937& generator) { return generator() / 4294967296.0; }

Vector3 AtPolar(double radius, double angle) { return {radius * std::cos(angle), radius * std::sin(angle), 0.0}; }

}  // namespace

Outline NoisyStar(int n, std::uint32_t seed) {
    Outline outline{"noisy-star-" + std::to_string(n), {}};
    std::mt19937 generator(seed);
    for (int i = 0; i < n; ++i)
        outline.points.push_back(AtPolar(500.0 + 500.0 * UnitDraw(generator), 2.0 * std::numbers::pi * i / n));
    return outline;
}

Outline SpiralBand(int n) {
    // Arms 20 · 2π ≈ 126 apart, the band 60 wide: the arms never touch, and
    // the inner edge stays 40 from the centre.
    constexpr double kTurns = 4.0, kInner = 100.0, kGrowth = 20.0, kWidth = 60.0;
    Outline outline{"spiral-band-" + std::to_string(n), {}};
    // The outer edge takes the odd point: n = 9 gives 5 outer and 4 inner. With n of 3 or more,
    // outer - 1 below stays above zero.
    const int outer = n - n / 2;
    const double end = 2.0 * std::numbers::pi * kTurns;
    for (int i = 0; i < outer; ++i) {
        const double angle = end * i / (outer - 1);
        outline.points.push_back(AtPolar(kInner + kGrowth * angle, angle));
    }
    // Walks the inner edge backwards, from the far end of the last arm to the start, so the ring
    // closes without crossing the band. The max covers a single inner point, where the divisor
    // would be 0.
    for (int i = n / 2 - 1; i >= 0; --i) {
        const double angle = end * i / std::max(1, n / 2 - 1);
        outline.points.push_back(AtPolar(kInner + kGrowth * angle - kWidth, angle));
    }
    return outline;
}

Outline Pinwheel(int n) {
    Outline outline{"pinwheel-" + std::to_string(n), {}};
    const int petals = std::max(1, n / 3);
    // Half a petal's angle is a quarter of the spacing, so neighbouring petals meet only at the
    // origin: 4 petals stand π/2 apart and each spans π/4.
    const double width = std::numbers::pi / petals / 2;
    for (int k = 0; k < petals; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / petals;
        outline.points.push_back({0.0, 0.0, 0.0});
        outline.points.push_back(AtPolar(1000.0, angle - width));
        outline.points.push_back(AtPolar(1000.0, angle + width));
    }
    return outline;
}

Outline RepeatedTriangle(int n) {
    const Vector3 corners[] = {{0.0, 0.0, 0.0}, {1000.0, 0.0, 0.0}, {0.0, 1000.0, 0.0}};
    Outline outline{"repeated-triangle-" + std::to_string(n), {}};
    for (int i = 0; i < n; ++i) outline.points.push_back(corners[i % 3]);
    return outline;
}

Outline SizedOutline(const std::string& shape, int n) {
    if (shape == "convex") return ConvexOutline(n);
    if (shape == "star") return NoisyStar(n);
    if (shape == "spiral") return SpiralBand(n);
    if (shape == "comb") return Comb(n / 4);
    if (shape == "pinwheel") return Pinwheel(n);
    if (shape == "ring3") return RepeatedTriangle(n);
    throw std::invalid_argument("no shape " + shape + " (convex, star, spiral, comb, pinwheel, ring3)");
}

}  // namespace zan::testing
