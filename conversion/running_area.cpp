/*
 * Keeps an area's rounded sum, error bound and optional exact sum in step as edges come and parts
 * go, giving a sign only where the bound proves it.
 */
#include "conversion/running_area.hpp"

#include <cmath>

#include "conversion/point_index.hpp"
#include "conversion/tolerances.hpp"

namespace zan {

namespace {

// Between these (or zero) the exact sign of the running area's sum is the
// sign of the true area.
constexpr double kLeastTrustedCoordinate = 1e-100;
constexpr double kMostTrustedCoordinate = 1e100;

}  // namespace

bool IsTrustedCoordinate(double x) {
    const double m = std::fabs(x);
    // NaN fails every comparison here, so it is not trusted.
    return x == 0.0 || (m >= kLeastTrustedCoordinate && m <= kMostTrustedCoordinate);
}

bool IsTrustedForArea(const PlanePoint& p) { return IsTrustedCoordinate(p.x) && IsTrustedCoordinate(p.y); }

PlanePoint AreaOrigin(std::span<const PlanePoint> points) {
    const PlaneBox box = BoxAround(points);
    return {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
}

void RunningArea::AddExactEdge(const PlanePoint& p, const PlanePoint& q, double sign) {
    // Flipping one factor's sign never rounds.
    exact->AddProduct(sign * p.x, q.y);
    exact->AddProduct(-sign * q.x, p.y);
}

void RunningArea::Remove(const RunningArea& part) {
    sum -= part.sum;
    // Errors add up though the sums subtract; the last term, for this subtraction's own rounding,
    // needs the new sum.
    error = error + part.error + kMachineEpsilon * std::fabs(sum);
    if (exact && part.exact)
        exact->Subtract(*part.exact);
    else
        exact.reset();
}

int RunningArea::DecidedSign() const {
    // Negated so that NaN gives 0, as does a sum of 2 with error 2.
    if (!(std::fabs(sum) > error)) return 0;
    return sum < 0 ? -1 : 1;
}

}  // namespace zan
