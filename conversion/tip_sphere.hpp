// Which points the tip test need not ask the host about: those too far from
// the tip triangle to see its corners under the angle sum that counts as
// inside, whatever the host's rounding.
#pragma once

#include "plugin/host_services.hpp"

namespace zan {

// A sphere holding the three corners of a tip triangle: the smallest one
// (on the longest edge's midpoint for a right or obtuse triangle, the
// circumsphere otherwise) as far as rounding lets us find it.
//
// Why a far point cannot count as inside. Let O and R be the centre and
// radius of any sphere holding the corners A, B, C, and P a point with
// |OP| = d > R. Seen from P the whole ball lies in the cone around PO of half
// angle asin(R / d), so P sees any two corners under at most 2 asin(R / d).
// For d >= 1.19 R that is below 114.3 degrees, and the three angles the tip
// test adds come to less than 343 degrees: 16 degrees short of the 359 that
// count as inside, which no host rounding of vectors, angles or their sum
// can make up. We test d > 1.2 R; our own rounding of d and R is a few units
// in the last place when the squares are normal finite numbers (otherwise we
// skip nothing), far inside the step from 1.2 to 1.19. R is measured from the
// computed centre to the corners, so a centre off by rounding still gives a
// sphere that holds them.
class TipSphere {
public:
    TipSphere(const Vector3& a, const Vector3& b, const Vector3& c);

    // True only when p certainly sees the corners under less than 359 degrees
    // in all. Never for a point with a coordinate that is not finite, nor when
    // a square involved overflows or the triangle is too small for squares to
    // keep their precision.
    bool CannotHold(const Vector3& p) const;

    const Vector3& Centre() const { return centre_; }
    // (1.2 R) squared, or zero when nothing can be skipped.
    double ReachSquared() const { return reachSquared_; }

private:
    Vector3 centre_{};
    double reachSquared_ = 0.0;
};

}  // namespace zan
