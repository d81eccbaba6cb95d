// The signed area of a part of the outline, kept up to date as ears are cut
// and parts split, with a bound on its rounding error: where the bound
// decides the sign, it is the sign of the exact area. Where it does not, as
// on parts of no area, the exact sum can be kept beside it.
#pragma once

#include <cmath>
#include <optional>
#include <span>

#include "conversion/exact_orient.hpp"
#include "conversion/exact_sum.hpp"
#include "conversion/tolerances.hpp"

namespace zan {

// Zero, or between 1e-100 and 1e100 in magnitude: the running area of such
// coordinates has the sign of the true area, and distances of such points
// seen along the axis bound those in space.
bool IsTrustedCoordinate(double x);
bool IsTrustedForArea(const PlanePoint& p);

// The centre of the points' box, which the running area's terms are taken
// from to keep them small.
PlanePoint AreaOrigin(std::span<const PlanePoint> points);

struct RunningArea {
    double sum = 0.0;
    double error = 0.0;
    // Twice the area exactly, from the coordinates as they are (a closed
    // ring's sum needs no origin): kept once asked for. Exact on trusted
    // coordinates, whose products neither underflow nor overflow.
    std::optional<ExactSum> exact;

    // Adds (sign +1) or takes away (-1) the shoelace term of the edge p-q.
    // The error bound covers the rounding of the coordinates' shift to the
    // origin, of both products and of the sum, and an underflow of each product.
    void AddEdge(const PlanePoint& p, const PlanePoint& q, const PlanePoint& origin, double sign) {
        const double left = (p.x - origin.x) * (q.y - origin.y);
        const double right = (q.x - origin.x) * (p.y - origin.y);
        sum += sign * (left - right);
        error += 4 * kMachineEpsilon * (std::fabs(left) + std::fabs(right)) + kMachineEpsilon * std::fabs(sum) +
                 kProductUnderflow;
        if (exact) [[unlikely]]
            AddExactEdge(p, q, sign);
    }
    // What is left of this area once `part`'s, split off from it, is taken
    // away; its exact sum is kept where both keep one.
    void Remove(const RunningArea& part);
    // -1 or +1 where the error bound decides the sign, else 0.
    int DecidedSign() const;

private:
    void AddExactEdge(const PlanePoint& p, const PlanePoint& q, double sign);
};

}  // namespace zan
