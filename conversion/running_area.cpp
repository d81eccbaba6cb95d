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
    return x == 0.0 || (m >= kLeastTrustedCoordinate && m <= kMostTrustedCoordinate);
}

bool IsTrustedForArea(const PlanePoint& p) { return IsTrustedCoordinate(p.x) && IsTrustedCoordinate(p.y); }

PlanePoint AreaOrigin(std::span<const PlanePoint> points) {
    const PlaneBox box = BoxAround(points);
    return {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
}

// The error bound covers the rounding of the coordinates' shift to the
// origin, of both products and of the sum, and an underflow of each product.
void RunningArea::AddEdge(const PlanePoint& p, const PlanePoint& q, const PlanePoint& origin, double sign) {
    const double left = (p.x - origin.x) * (q.y - origin.y);
    const double right = (q.x - origin.x) * (p.y - origin.y);
    sum += sign * (left - right);
    error += 4 * kMachineEpsilon * (std::fabs(left) + std::fabs(right)) + kMachineEpsilon * std::fabs(sum) +
             kProductUnderflow;
    if (exact) {
        exact->AddProduct(sign * p.x, q.y);
        exact->AddProduct(-sign * q.x, p.y);
    }
}

void RunningArea::Remove(const RunningArea& part) {
    sum -= part.sum;
    error = error + part.error + kMachineEpsilon * std::fabs(sum);
    if (exact && part.exact)
        exact->Subtract(*part.exact);
    else
        exact.reset();
}

int RunningArea::DecidedSign() const {
    if (!(std::fabs(sum) > error)) return 0;
    return sum < 0 ? -1 : 1;
}

}  // namespace zan
