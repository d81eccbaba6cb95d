// Where a split may cut the outline: a diagonal from the tip that stays inside
// it. Decided on the outline's points projected to the plane, exactly.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "conversion/exact_orient.hpp"

namespace zan {

// Positions in the ring of the tip and of the points before and after it.
struct TipCorner {
    std::size_t a;
    std::size_t b;
    std::size_t c;
};

// Whether the diagonal from the tip to ring point w crosses no edge of the
// ring and leaves the tip into the outline's inside.
bool IsDiagonalInside(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w);

// The ring point other than the tip's three that lies in the closed triangle
// (b, a, c) farthest from the line b-c, the nearer to the tip of equals, the
// first of those; none when the triangle holds no other point.
std::optional<std::size_t> DeepestPointInTip(std::span<const PlanePoint> ring, const TipCorner& tip);

// Whether the ring reaches into the open triangle (b, a, c): a point inside
// it, an edge starting into it from a point on its border, or an edge
// crossing its side b-c. A triangle without area holds nothing.
bool OutlineEntersEar(std::span<const PlanePoint> ring, const TipCorner& tip);

}  // namespace zan
