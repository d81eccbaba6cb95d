#include "conversion/exact_orient.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "conversion/tolerances.hpp"

namespace zan {

namespace {

constexpr double kSplitter = 0x1p27 + 1.0;
// Bound on the rounding error of (a - b)(c - d) - (e - f)(g - h) relative to
// the magnitudes of its two products (Shewchuk, "Adaptive Precision
// Floating-Point Arithmetic", 1997).
constexpr double kCrossErrorBound = (3.0 + 16.0 * kUnitRoundoff) * kUnitRoundoff;

// A double and its rounding error: hi + lo is the exact result.
struct Exact {
    double hi;
    double lo;
};

// |a| >= |b|.
Exact FastTwoSum(double a, double b) {
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

Exact TwoSum(double a, double b) {
    const double sum = a + b;
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

// a = hi + lo, each half with at most 26 significant bits.
Exact Split(double a) {
    const double c = kSplitter * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

Exact TwoProduct(double a, double b) {
    const double product = a * b;
    const Exact as = Split(a);
    const Exact bs = Split(b);
    const double err1 = product - as.hi * bs.hi;
    const double err2 = err1 - as.lo * bs.hi;
    const double err3 = err2 - as.hi * bs.lo;
    return {product, as.lo * bs.lo - err3};
}

// Room for the parts of an expansion of at most N terms: each term adds at
// most one part.
template <std::size_t N>
class FixedParts {
public:
    std::size_t size() const { return size_; }
    double& operator[](std::size_t i) { return parts_[i]; }
    double back() const { return parts_[size_ - 1]; }
    bool empty() const { return size_ == 0; }
    void resize(std::size_t size) { size_ = size; }
    void push_back(double part) { parts_[size_++] = part; }

private:
    std::array<double, N> parts_;
    std::size_t size_ = 0;
};

// An exact real number as a sum of doubles that share no bits, smallest
// first; its sign is the sign of the largest part.
template <class Parts>
class Expansion {
public:
    void Add(double b) {
        if (!std::isfinite(b)) finite_ = false;
        if (!finite_) return;
        double carry = b;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            const Exact s = TwoSum(carry, parts_[i]);
            carry = s.hi;
            if (s.lo != 0.0) parts_[kept++] = s.lo;
        }
        parts_.resize(kept);
        if (carry != 0.0) parts_.push_back(carry);
        if (parts_.size() > kCompressAbove) Compress();
    }

    void AddProduct(double a, double b) {
        const Exact p = TwoProduct(a, b);
        Add(p.lo);
        Add(p.hi);
    }

    int Sign() const {
        if (!finite_ || parts_.empty()) return 0;
        return parts_.back() > 0.0 ? 1 : -1;
    }

private:
    // Adding keeps the parts apart but not few: on a long sum of numbers far
    // apart in size they would grow with every term.
    static constexpr std::size_t kCompressAbove = 32;

    // Merges the parts into as few as the number's bits need, largest first
    // and then smallest first (Shewchuk's Compress).
    void Compress() {
        const std::size_t m = parts_.size();
        std::size_t bottom = m - 1;
        double carry = parts_[m - 1];
        for (std::size_t i = m - 1; i-- > 0;) {
            const Exact s = FastTwoSum(carry, parts_[i]);
            carry = s.hi;
            if (s.lo != 0.0) {
                parts_[bottom--] = s.hi;
                carry = s.lo;
            }
        }
        parts_[bottom] = carry;
        std::size_t top = 0;
        for (std::size_t i = bottom + 1; i < m; ++i) {
            const Exact s = FastTwoSum(parts_[i], carry);
            carry = s.hi;
            if (s.lo != 0.0) parts_[top++] = s.lo;
        }
        parts_[top++] = carry;
        parts_.resize(top);
    }

    Parts parts_;
    bool finite_ = true;
};

int SignBeyond(double value, double bound) {
    if (value > bound) return 1;
    if (-value > bound) return -1;
    return 0;
}

}  // namespace

PlanePoint DropAxis(const Vector3& p, std::int32_t axis) {
    switch (axis) {
        case 0: return {p[1], p[2]};
        case 1: return {p[2], p[0]};
        default: return {p[0], p[1]};
    }
}

int CrossSign(const PlanePoint& u0, const PlanePoint& u1, const PlanePoint& v0, const PlanePoint& v1) {
    const double ux = u1.x - u0.x;
    const double uy = u1.y - u0.y;
    const double vx = v1.x - v0.x;
    const double vy = v1.y - v0.y;
    const double left = ux * vy;
    const double right = uy * vx;
    const double bound = kCrossErrorBound * (std::fabs(left) + std::fabs(right));
    if (const int sign = SignBeyond(left - right, bound)) return sign;
    // A difference of doubles is zero only when they are equal, so a zero
    // factor on each side makes both products cancel term by term below.
    if ((ux == 0.0 || vy == 0.0) && (uy == 0.0 || vx == 0.0)) return 0;
    // The same or the opposite segment: parallel, whatever the rounding of the differences.
    const auto same = [](const PlanePoint& p, const PlanePoint& q) { return p.x == q.x && p.y == q.y; };
    if ((same(u0, v0) && same(u1, v1)) || (same(u0, v1) && same(u1, v0))) return 0;

    // (u1x - u0x)(v1y - v0y) - (u1y - u0y)(v1x - v0x), multiplied out.
    Expansion<FixedParts<16>> det;
    det.AddProduct(u1.x, v1.y);
    det.AddProduct(-u1.x, v0.y);
    det.AddProduct(-u0.x, v1.y);
    det.AddProduct(u0.x, v0.y);
    det.AddProduct(-u1.y, v1.x);
    det.AddProduct(u1.y, v0.x);
    det.AddProduct(u0.y, v1.x);
    det.AddProduct(-u0.y, v0.x);
    return det.Sign();
}

int RingAreaSign(std::span<const PlanePoint> ring) {
    const std::size_t n = ring.size();
    double sum = 0.0;
    double magnitude = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = ring[i];
        const PlanePoint& q = ring[(i + 1) % n];
        const double left = p.x * q.y;
        const double right = q.x * p.y;
        sum += left - right;
        magnitude += std::fabs(left) + std::fabs(right);
    }
    // Recursive summation of n terms errs by less than (n + 2) eps times the
    // sum of magnitudes; twice that also covers the rounding of the magnitudes.
    const double bound = 2.0 * (static_cast<double>(n) + 2.0) * kUnitRoundoff * magnitude;
    if (const int sign = SignBeyond(sum, bound)) return sign;

    Expansion<std::vector<double>> area;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = ring[i];
        const PlanePoint& q = ring[(i + 1) % n];
        area.AddProduct(p.x, q.y);
        area.AddProduct(-q.x, p.y);
    }
    return area.Sign();
}

}  // namespace zan
