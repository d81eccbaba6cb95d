#include "platform/com/safe_array.hpp"

#include <cstring>
#include <new>

#include "errors/error_record.hpp"

namespace zan::com {

namespace {

// The array's data, locked while it lives.
class Access {
public:
    Access(SAFEARRAY* array, std::size_t count) : array_(array) {
        if (!array || SafeArrayGetDim(array) != 1) RaiseRuntimeError(rt::TypeMismatch);
        VARTYPE type = VT_EMPTY;
        if (FAILED(SafeArrayGetVartype(array, &type)) || type != VT_R8) RaiseRuntimeError(rt::TypeMismatch);
        LONG lower = 0;
        LONG upper = -1;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        if (lower != 0 || upper + 1 < static_cast<LONG>(count)) RaiseRuntimeError(rt::SubscriptOutOfRange);
        if (FAILED(SafeArrayAccessData(array, &data_))) RaiseRuntimeError(rt::InvalidCall);
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    ~Access() { SafeArrayUnaccessData(array_); }
    double* Data() const noexcept { return static_cast<double*>(data_); }

private:
    SAFEARRAY* array_;
    void* data_ = nullptr;
};

}  // namespace

void ReadDoubles(SAFEARRAY* array, double* values, std::size_t count) {
    const Access access(array, count);
    std::memcpy(values, access.Data(), count * sizeof(double));
}

void WriteDoubles(SAFEARRAY* array, const double* values, std::size_t count) {
    const Access access(array, count);
    std::memmove(access.Data(), values, count * sizeof(double));
}

DoubleArray::DoubleArray(std::size_t count) : array_(SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(count))) {
    if (!array_) throw std::bad_alloc();
}

}  // namespace zan::com
