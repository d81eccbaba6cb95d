// Whether a ring meets itself anywhere, in O(n log n): a sweep along x (then
// y) that keeps the edges met in their order from bottom to top and tests
// only edges that become neighbours in that order (Shamos and Hoey, 1976),
// with exact signs throughout.
#pragma once

#include <span>

#include "conversion/exact_orient.hpp"

namespace zan {

// Whether no two edges of the ring meet, but neighbours at their shared
// point: no crossing, no point on another edge or at another's place, no
// edge doubling back along its neighbour. Such a ring has no crossing; one
// that fails may have none either (it may only touch itself).
bool IsSimpleRing(std::span<const PlanePoint> ring);

}  // namespace zan
