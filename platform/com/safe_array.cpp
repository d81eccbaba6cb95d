#include "platform/com/safe_array.hpp"

#include <array>
#include <atomic>
#include <cstring>
#include <new>

#include "errors/error_record.hpp"

namespace zan::com {

namespace {

// The data of an array of at least `count` doubles from index 0, read from
// the array's descriptor: a host call reads and writes every vector it takes,
// and asking oleaut32 for each bound and lock took longer than the call.
double* DataOf(SAFEARRAY* array, std::size_t count) {
    VARTYPE type = VT_EMPTY;
    if (!array || array->cDims != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_R8)
        RaiseRuntimeError(rt::TypeMismatch);
    if (array->rgsabound[0].lLbound != 0 || array->rgsabound[0].cElements < count)
        RaiseRuntimeError(rt::SubscriptOutOfRange);
    if (!array->pvData) RaiseRuntimeError(rt::InvalidCall);
    return static_cast<double*>(array->pvData);
}

// A host call takes its vectors in arrays of their own, and a conversion
// makes hundreds of thousands of calls: making and destroying the arrays was
// most of a call's time. The arrays that calls are done with wait here for
// the next calls, a few of each size, in slots that any thread may use.
class SparedArrays {
public:
    SparedArrays() = default;
    SparedArrays(const SparedArrays&) = delete;
    SparedArrays& operator=(const SparedArrays&) = delete;
    ~SparedArrays() {
        for (auto& slots : slots_)
            for (auto& slot : slots) SafeArrayDestroy(slot.exchange(nullptr));
    }

    // An array of `count` doubles that was kept; null for none.
    SAFEARRAY* Take(std::size_t count) noexcept {
        if (count >= kCounts) return nullptr;
        for (auto& slot : slots_[count])
            if (slot.load(std::memory_order_relaxed))
                if (SAFEARRAY* array = slot.exchange(nullptr, std::memory_order_acquire)) return array;
        return nullptr;
    }
    // Keeps an array of `count` doubles; false when there is no room.
    bool Keep(SAFEARRAY* array, std::size_t count) noexcept {
        if (count >= kCounts) return false;
        for (auto& slot : slots_[count]) {
            SAFEARRAY* empty = nullptr;
            if (!slot.load(std::memory_order_relaxed) &&
                slot.compare_exchange_strong(empty, array, std::memory_order_release))
                return true;
        }
        return false;
    }

private:
    static constexpr std::size_t kCounts = 7;  // vectors, records of 4 and of 6
    static constexpr std::size_t kKept = 4;    // more than a call takes at once
    std::array<std::array<std::atomic<SAFEARRAY*>, kKept>, kCounts> slots_{};
};

SparedArrays spared;

}  // namespace

void ReadDoubles(SAFEARRAY* array, double* values, std::size_t count) {
    std::memcpy(values, DataOf(array, count), count * sizeof(double));
}

void WriteDoubles(SAFEARRAY* array, const double* values, std::size_t count) {
    std::memmove(DataOf(array, count), values, count * sizeof(double));
}

SAFEARRAY* CopyDoubles(SAFEARRAY* array) {
    const double* data = DataOf(array, 1);
    const ULONG count = array->rgsabound[0].cElements;
    SAFEARRAY* copy = SafeArrayCreateVector(VT_R8, 0, count);
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy->pvData, data, count * sizeof(double));
    return copy;
}

DoubleArray::DoubleArray(const double* values, std::size_t count)
    : array_(spared.Take(count)), made_(array_), count_(count) {
    if (!array_) array_ = made_ = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(count));
    if (!array_) throw std::bad_alloc();
    std::memcpy(array_->pvData, values, count * sizeof(double));
}

DoubleArray::~DoubleArray() {
    if (!AsMade() || !spared.Keep(array_, count_)) SafeArrayDestroy(array_);
}

void DoubleArray::Read(double* values, std::size_t count) const {
    if (AsMade() && count == count_)
        std::memcpy(values, array_->pvData, count * sizeof(double));
    else
        ReadDoubles(array_, values, count);
}

// A callee may replace the array, or redimension or lock it in place.
bool DoubleArray::AsMade() const noexcept {
    return array_ == made_ && array_->cDims == 1 && array_->cLocks == 0 && array_->pvData &&
           array_->rgsabound[0].lLbound == 0 && array_->rgsabound[0].cElements == count_;
}

}  // namespace zan::com
