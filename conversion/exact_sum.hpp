// Exact sums of products of doubles: each product is split into two doubles
// without error and the sum is kept as an expansion (Shewchuk, "Adaptive
// Precision Floating-Point Arithmetic", 1997). Exact while no product
// underflows or overflows; a sum with a non-finite term has sign 0.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zan {

namespace exact_arithmetic {

inline constexpr double kSplitter = 0x1p27 + 1.0;

// A double and its rounding error: hi + lo is the exact result.
struct Exact {
    double hi;
    double lo;
};

// |a| >= |b|.
inline Exact FastTwoSum(double a, double b) {
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

inline Exact TwoSum(double a, double b) {
    const double sum = a + b;
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

// a = hi + lo, each half with at most 26 significant bits.
inline Exact Split(double a) {
    const double c = kSplitter * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

inline Exact TwoProduct(double a, double b) {
    const double product = a * b;
    const Exact as = Split(a);
    const Exact bs = Split(b);
    const double err1 = product - as.hi * bs.hi;
    const double err2 = err1 - as.lo * bs.hi;
    const double err3 = err2 - as.hi * bs.lo;
    return {product, as.lo * bs.lo - err3};
}

}  // namespace exact_arithmetic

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
    using Exact = exact_arithmetic::Exact;

    void Add(double b) {
        if (!std::isfinite(b)) finite_ = false;
        if (!finite_) return;
        double carry = b;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            const Exact s = exact_arithmetic::TwoSum(carry, parts_[i]);
            carry = s.hi;
            if (s.lo != 0.0) parts_[kept++] = s.lo;
        }
        parts_.resize(kept);
        if (carry != 0.0) parts_.push_back(carry);
        if (parts_.size() > kCompressAbove) Compress();
    }

    void AddProduct(double a, double b) {
        const Exact p = exact_arithmetic::TwoProduct(a, b);
        Add(p.lo);
        Add(p.hi);
    }

    template <class OtherParts>
    void Subtract(const Expansion<OtherParts>& other) {
        if (!other.finite_) finite_ = false;
        for (std::size_t i = 0; i < other.parts_.size(); ++i) Add(-other.parts_[i]);
    }

    int Sign() const {
        if (!finite_ || parts_.empty()) return 0;
        return parts_.back() > 0.0 ? 1 : -1;
    }

private:
    template <class>
    friend class Expansion;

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
            const Exact s = exact_arithmetic::FastTwoSum(carry, parts_[i]);
            carry = s.hi;
            if (s.lo != 0.0) {
                parts_[bottom--] = s.hi;
                carry = s.lo;
            }
        }
        parts_[bottom] = carry;
        std::size_t top = 0;
        for (std::size_t i = bottom + 1; i < m; ++i) {
            const Exact s = exact_arithmetic::FastTwoSum(parts_[i], carry);
            carry = s.hi;
            if (s.lo != 0.0) parts_[top++] = s.lo;
        }
        parts_[top++] = carry;
        parts_.resize(top);
    }

    Parts parts_;
    bool finite_ = true;
};

// An exact sum of any length.
using ExactSum = Expansion<std::vector<double>>;

}  // namespace zan
