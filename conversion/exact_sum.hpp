// Exact sums of products of doubles: each product is split into two doubles
// without error and the sum is kept as an expansion (Shewchuk, "Adaptive
// Precision Floating-Point Arithmetic", 1997). Exact while no product
// underflows or overflows; a sum with a non-finite term has sign 0. Where a
// product may underflow, WideSum keeps the sum as one wide integer instead.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

// Whether TwoProduct splits a * b without error: above this no partial
// product of its halves loses a bit below the subnormals. Huge products
// overflow into a non-finite term instead.
inline bool SplitsExactly(double a, double b) { return a == 0.0 || b == 0.0 || !(std::fabs(a * b) < 0x1p-960); }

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

// The sign of a sum of products of finite doubles, exact however small the
// products: each double is a 53-bit integer times a power of two, so each
// product is a 106-bit integer times 2^-2252 or more, added into a fixed
// point number of 32-bit limbs, the positive terms apart from the negative.
class WideSum {
public:
    void AddProduct(double a, double b) {
        if (a == 0.0 || b == 0.0) return;
        int ea = 0;
        int eb = 0;
        const auto ma = static_cast<std::uint64_t>(std::ldexp(std::fabs(std::frexp(a, &ea)), 53));
        const auto mb = static_cast<std::uint64_t>(std::ldexp(std::fabs(std::frexp(b, &eb)), 53));
        Limbs& sum = (a < 0) != (b < 0) ? negative_ : positive_;
        // The halves' four products, each below 2^64.
        const int at = ea + eb - 106 - kLeastExponent;
        const std::uint64_t aLow = ma & 0xffffffffu;
        const std::uint64_t bLow = mb & 0xffffffffu;
        AddAt(sum, aLow * bLow, at);
        AddAt(sum, (ma >> 32) * bLow, at + 32);
        AddAt(sum, aLow * (mb >> 32), at + 32);
        AddAt(sum, (ma >> 32) * (mb >> 32), at + 64);
    }

    int Sign() const {
        for (std::size_t i = kLimbs; i-- > 0;)
            if (positive_[i] != negative_[i]) return positive_[i] > negative_[i] ? 1 : -1;
        return 0;
    }

private:
    // The least product, of two subnormals' integers, is 2^104 * 2^-2252;
    // the greatest below 2^2048; room above for the carries of 2^32 terms.
    static constexpr int kLeastExponent = -2252;
    static constexpr std::size_t kLimbs = (2048 - kLeastExponent + 32) / 32 + 1;
    using Limbs = std::array<std::uint32_t, kLimbs>;

    static void AddAt(Limbs& sum, std::uint64_t value, int bit) {
        auto i = static_cast<std::size_t>(bit / 32);
        const int shift = bit % 32;
        const std::uint32_t parts[] = {static_cast<std::uint32_t>(value << shift),
                                       static_cast<std::uint32_t>(shift == 0 ? value >> 32 : value >> (32 - shift)),
                                       static_cast<std::uint32_t>(shift == 0 ? 0 : value >> (64 - shift))};
        std::uint64_t carry = 0;
        for (const std::uint32_t part : parts) {
            carry += static_cast<std::uint64_t>(sum[i]) + part;
            sum[i++] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        for (; carry != 0; ++i) {
            carry += sum[i];
            sum[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
    }

    Limbs positive_{};
    Limbs negative_{};
};

}  // namespace zan
