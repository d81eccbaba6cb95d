// Fixed-size records of doubles as one-dimensional SAFEARRAYs with bounds
// 0 to N - 1, the form in which vectors cross between plug-in and host.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <array>
#include <cstddef>

namespace zan::com {

// Reads N doubles from the array; fails with error 13 for an array of another
// type or shape and error 9 when it holds fewer than N from index 0.
void ReadDoubles(SAFEARRAY* array, double* values, std::size_t count);
// Writes them in place, with the same checks.
void WriteDoubles(SAFEARRAY* array, const double* values, std::size_t count);

// A new array with the doubles of `array`, as SafeArrayCopy makes it (the
// same checks as ReadDoubles, of one double at least).
SAFEARRAY* CopyDoubles(SAFEARRAY* array);

template <std::size_t N>
std::array<double, N> ReadArray(SAFEARRAY* array) {
    std::array<double, N> values{};
    ReadDoubles(array, values.data(), N);
    return values;
}

template <std::size_t N>
void WriteArray(SAFEARRAY* array, const std::array<double, N>& values) {
    WriteDoubles(array, values.data(), N);
}

// An owned array of N doubles, 0 to N - 1, holding `values`. A callee that
// takes it by reference may replace it; the replacement is then owned.
class DoubleArray {
public:
    template <std::size_t N>
    explicit DoubleArray(const std::array<double, N>& values) : DoubleArray(values.data(), N) {}
    DoubleArray(const DoubleArray&) = delete;
    DoubleArray& operator=(const DoubleArray&) = delete;
    ~DoubleArray();

    SAFEARRAY* Get() const noexcept { return array_; }
    // The slot for passing it by reference.
    SAFEARRAY** Address() noexcept { return &array_; }
    // What it holds now, as ReadArray reads it.
    template <std::size_t N>
    std::array<double, N> Values() const {
        std::array<double, N> values{};
        Read(values.data(), N);
        return values;
    }

private:
    DoubleArray(const double* values, std::size_t count);
    void Read(double* values, std::size_t count) const;
    bool AsMade() const noexcept;

    SAFEARRAY* array_;
    SAFEARRAY* made_;  // the array as it was made, until a callee replaces it
    std::size_t count_;
};

}  // namespace zan::com
