// The split checks as first written: each walks the whole ring of the
// outline seen along the axis. The reference model asks these; the
// conversion asks the same single-point tests of the points near the tip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "conversion/split_check.hpp"

namespace zan::testing {

// Whether the diagonal from the tip to ring point w crosses no edge of the
// ring and leaves the tip into the outline's inside.
bool IsDiagonalInside(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w);

// The ring point other than the tip's three that lies in the closed triangle
// (b, a, c) farthest from the line b-c, the nearer to the tip of equals, the
// first of those; none when the triangle holds no other point.
std::optional<std::size_t> DeepestPointInTip(std::span<const PlanePoint> ring, const TipCorner& tip);

// Whether the ring reaches into the open triangle (b, a, c): a point inside
// it, an edge starting into it from a point on its border, or an edge
// crossing its side b-c. A triangle without area holds nothing. Points on
// the side b-c whose edges lead away stay outside.
bool OutlineEntersEar(std::span<const PlanePoint> ring, const TipCorner& tip);

// Where the outline touches itself: sites[i] names the place in space of ring
// position i; positions sharing a site are copies of one point.

// A copy of the tip, not its neighbour, where the ear lies outside the
// outline: any copy of a tip reflex by its own neighbours, or a copy reflex
// by its own whose outside holds the whole ear.
std::optional<std::size_t> CopyShuttingTheEar(std::span<const PlanePoint> ring, std::span<const std::int32_t> sites,
                                              const TipCorner& tip);

// Whether the tip turns against the ring.
bool IsReflexTip(std::span<const PlanePoint> ring, const TipCorner& tip);

// Whether ring point p lies on the edge from ring point `edge` to the next,
// between its ends.
bool LiesOnEdgeSeenAlongAxis(std::span<const PlanePoint> ring, std::size_t p, std::size_t edge);

// Whether the diagonal from the tip to w lies inside the angle of every copy
// of its ends that pinches them.
bool IsDiagonalInsideAtPinches(std::span<const PlanePoint> ring, std::span<const std::int32_t> sites,
                               const TipCorner& tip, std::size_t w);

// IsDiagonalToATouchingPoint with the ring's own turning sense.
bool IsDiagonalToATouchingPoint(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w);

// Where the outline of `points` touches itself, per point index: its site
// (the first index with the same coordinates in space) and whether another
// point has its coordinates or it lies on an edge other than its own two.
struct RingTouching {
    std::vector<std::int32_t> sites;
    std::vector<std::uint8_t> touching;
};
RingTouching WhereTheRingTouches(std::span<const Vector3> points);

// A sub-outline seen along the axis: per ring position its point in space,
// in the plane, its site and whether the outline touches itself there.
struct SubOutline {
    std::vector<Vector3> space;
    std::vector<PlanePoint> ring;
    std::vector<std::int32_t> sites;
    std::vector<std::uint8_t> touching;
};

// What all the checks on the outline seen along the axis make of the tip
// test's w: the ring position to split at, or none for an ear.
std::optional<std::size_t> CheckedSplitPoint(const SubOutline& outline, const TipCorner& tip,
                                             std::optional<std::size_t> w);

}  // namespace zan::testing
