// Outlines of any number of points for the benchmarks and the timing program,
// beside the regular ones in outlines.hpp. All lie in the plane Z = 0,
// counter-clockwise, and come out the same on every build.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/outlines.hpp"

namespace zan::testing {

// n points at even angles around the origin, each at a radius drawn from
// [500, 1000): star-shaped, so simple, with many reflex corners.
Outline NoisyStar(int n, std::uint32_t seed = 1);
// A band 60 wide winding four times around the origin, out along its outer
// edge and back along its inner one: n points, half on each edge.
Outline SpiralBand(int n);
// Petals of three points, n / 3 of them, each leaving from and coming back
// to the origin: the outline touches itself there n / 3 times.
Outline Pinwheel(int n);
// The corners of one triangle, over and over: n points on three places.
Outline RepeatedTriangle(int n);
// The shapes the timing compares, by name: "convex", "star" (noisy),
// "spiral", "comb" (n / 4 teeth), "pinwheel", "ring3" (RepeatedTriangle);
// n points in each.
Outline SizedOutline(const std::string& shape, int n);

}  // namespace zan::testing
