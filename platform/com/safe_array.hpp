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

// An owned array of N doubles, 0 to N - 1.
class DoubleArray {
public:
    explicit DoubleArray(std::size_t count);
    template <std::size_t N>
    explicit DoubleArray(const std::array<double, N>& values) : DoubleArray(N) {
        WriteArray(array_, values);
    }
    DoubleArray(const DoubleArray&) = delete;
    DoubleArray& operator=(const DoubleArray&) = delete;
    ~DoubleArray() { SafeArrayDestroy(array_); }

    SAFEARRAY* Get() const noexcept { return array_; }
    // The slot for passing it by reference.
    SAFEARRAY** Address() noexcept { return &array_; }
    template <std::size_t N>
    std::array<double, N> Values() const {
        return ReadArray<N>(array_);
    }

private:
    SAFEARRAY* array_ = nullptr;
};

}  // namespace zan::com
