// Outlines made from a seed, of the kinds real data brings: flat shapes with
// balanced turns and nearly straight runs, placed in each axis plane, rotated
// or bent out of their plane, and rings that touch themselves. The same seed
// gives the same doubles on every build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/outlines.hpp"

namespace zan::testing {

// Flat shapes in the plane Z = 0, about 2 across: a star (as many corners
// turn each way), a blob, a comb, a wavy band (many nearly straight corners,
// some straight), a spiral band.
std::vector<Outline> FlatShapes(std::uint64_t seed);

// Rings in the plane Z = 0 that touch themselves without crossing: two lobes
// at a repeated point, a hole bridged into an outer ring, a spike out and
// back, a notch whose corner lies on the opposite edge.
std::vector<Outline> SelfTouchingShapes(std::uint64_t seed);

// The flat outline stood in the plane facing `axis` (0: X = 0, 1: Y = 0).
Outline InAxisPlane(const Outline& flat, std::int32_t axis);
// Turned by a rotation drawn from the seed.
Outline Rotated(const Outline& flat, std::uint64_t seed);
// Every point that repeats an earlier one raised by `height`: points that
// coincide only seen along Z.
Outline LiftedCopies(const Outline& flat, double height);
// Lifted by z = f s sin(3x / s) cos(2y / s), s the outline's size.
Outline Bent(const Outline& flat, double fraction);

}  // namespace zan::testing
