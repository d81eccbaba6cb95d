// An owned VARIANT and the values read from it.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace zan::com {

class Variant {
public:
    Variant() noexcept { VariantInit(&value_); }
    // Takes over `value`.
    explicit Variant(VARIANT value) noexcept : value_(value) {}
    Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&value_); }

    // The slot for an out argument; what was held is cleared first.
    VARIANT* Put() noexcept {
        VariantClear(&value_);
        return &value_;
    }
    const VARIANT& Get() const noexcept { return value_; }

    // The value converted in place to `type`; one that does not convert is
    // run-time error 13.
    VARIANT& As(VARTYPE type);
    LONG AsLong() { return V_I4(&As(VT_I4)); }
    double AsDouble() { return V_R8(&As(VT_R8)); }
    std::string AsString();
    // Null for Empty and for Nothing; the object stays held by the Variant.
    IDispatch* AsObject();

private:
    VARIANT value_;
};

}  // namespace zan::com
