// Exact signs of the small determinants that decide where a split may cut.
// A floating-point filter answers when its error bound allows; otherwise the
// determinant is summed exactly as an expansion of error-free products.
// Exact for finite coordinates whose products neither overflow nor underflow;
// a determinant that cannot be formed from finite numbers has sign 0.
#pragma once

#include <cstdint>
#include <span>

#include "contract/host_services.hpp"

namespace zan {

struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

// The point in the plane that drops the dominant axis: (x1, x2) for axis 0,
// (x2, x0) for axis 1, (x0, x1) for axis 2, so that turning stays right-handed.
PlanePoint DropAxis(const Vector3& p, std::int32_t axis);

// Sign (-1, 0, +1) of (u1 - u0) x (v1 - v0).
int CrossSign(const PlanePoint& u0, const PlanePoint& u1, const PlanePoint& v0, const PlanePoint& v1);

// Sign of (q - p) x (r - p): +1 when p, q, r turn counter-clockwise.
inline int Orient(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r) { return CrossSign(p, q, p, r); }

// Whether segments p0-p1 and q0-q1 cross at a point inside both.
inline bool ProperlyCross(const PlanePoint& p0, const PlanePoint& p1, const PlanePoint& q0, const PlanePoint& q1) {
    return Orient(p0, p1, q0) * Orient(p0, p1, q1) < 0 && Orient(q0, q1, p0) * Orient(q0, q1, p1) < 0;
}

// Sign of the signed area of the closed ring.
int RingAreaSign(std::span<const PlanePoint> ring);

}  // namespace zan
