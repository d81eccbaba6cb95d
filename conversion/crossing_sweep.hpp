// Whether a ring meets or crosses itself, in O(n log n): a sweep along x
// (then y) that keeps the edges met in their order from bottom to top and
// tests only edges that become neighbours in that order (Shamos and Hoey,
// 1976), with exact signs throughout.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "conversion/exact_orient.hpp"

namespace zan {

// How edges i and j of the ring (edge i joins point i to the next, the last
// back to point 0) meet: crossing at a point inside both; touching (a point
// on the other, a shared place, an overlap along a line, neighbours where one
// doubles back along the other); or not at all, neighbours but at their
// shared point. Exact signs for a ring swept exactly.
enum class EdgeMeeting { None, Touching, Crossing };
EdgeMeeting HowEdgesMeet(std::span<const PlanePoint> ring, std::size_t i, std::size_t j);

// Whether no two edges of the ring meet, but neighbours at their shared
// point: no crossing, no point on another edge or at another's place, no
// edge doubling back along its neighbour. Such a ring has no crossing; one
// that fails may have none either (it may only touch itself).
bool IsSimpleRing(std::span<const PlanePoint> ring);

// Whether every coordinate is 0 or of a size that keeps the products of
// differences the sweep's signs take among the normal doubles, where they
// are exact.
bool IsSweptExactly(std::span<const PlanePoint> ring);

// Whether the ring winds once around `centre`, each edge turning strictly
// the same way about it. Seen from there each edge covers an angle of its
// own, under half a turn, and the angles tile one turn: edges that are not
// neighbours see no common direction from it, neighbours only their shared
// point's. So the ring meets itself nowhere, and has area: a sufficient test
// in one pass, with no sort. For a ring swept exactly; any centre will do.
bool WindsOnceAround(std::span<const PlanePoint> ring, PlanePoint centre);
// Around the mean of its points, which convex rings and stars around their
// middle pass.
bool WindsOnceAroundItsMean(std::span<const PlanePoint> ring);
// Around a point found inside its kernel, the region that sees every edge
// from the inside, in expected linear time: a star of long spikes, whose
// kernel is small, passes.
bool WindsOnceAroundItsKernel(std::span<const PlanePoint> ring);

// Two edges (edge i joins point i to the next, the last back to point 0;
// the smaller first) that cross at a point inside both, where any do: edges
// that touch, share ends or overlap along a line do not. Not the first in
// edge order, but the first the sweep meets. For a ring swept exactly.
std::optional<std::pair<std::size_t, std::size_t>> SomeProperCrossing(std::span<const PlanePoint> ring);

}  // namespace zan
