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
// crossing its side b-c. A triangle without area holds nothing. Points on
// the side b-c whose edges lead away stay outside: once the ear is cut the
// outline runs through them, which the split along an edge at a reflex tip
// undoes.
bool OutlineEntersEar(std::span<const PlanePoint> ring, const TipCorner& tip);

// Where the outline touches itself: sites[i] names the place in space of ring
// position i; positions sharing a site are copies of one point, and a copy
// reflex by its own neighbours pinches the lobes that meet there, so that the
// inside at that place is what every such copy's angle holds.

// A copy of the tip, not its neighbour, where the ear lies outside the
// outline: any copy of a tip reflex by its own neighbours, or a copy reflex
// by its own whose outside holds the whole ear.
std::optional<std::size_t> CopyShuttingTheEar(std::span<const PlanePoint> ring, std::span<const std::int32_t> sites,
                                              const TipCorner& tip);

// Whether the tip turns against the ring: only where the outline touches itself.
bool IsReflexTip(std::span<const PlanePoint> ring, const TipCorner& tip);

// Whether ring point p lies on the edge from ring point `edge` to the next,
// between its ends.
bool LiesOnEdgeSeenAlongAxis(std::span<const PlanePoint> ring, std::size_t p, std::size_t edge);

// Whether p lies on the segment q-r in space, between its ends, exactly.
bool LiesOnSegmentInSpace(const Vector3& p, const Vector3& q, const Vector3& r);

// Whether the diagonal from the tip to w lies inside the angle of every copy
// of its ends that pinches them.
bool IsDiagonalInsideAtPinches(std::span<const PlanePoint> ring, std::span<const std::int32_t> sites,
                               const TipCorner& tip, std::size_t w);

// Whether the diagonal from the tip to w, a point where the outline touches
// itself, is one: it arrives inside w's own angle, judged by w's neighbours
// in the ring, and neither part it leaves turns against the ring (as a part
// does that a diagonal along an edge cuts from a loop turning the other way).
bool IsDiagonalToATouchingPoint(std::span<const PlanePoint> ring, const TipCorner& tip, std::size_t w);

}  // namespace zan
