#include "platform/com/variant.hpp"

#include "errors/error_record.hpp"
#include "platform/com/bstr.hpp"

namespace zan::com {

VARIANT& Variant::As(VARTYPE type) {
    // A value of the type already is its own conversion; most results are.
    if (V_VT(&value_) != type && FAILED(VariantChangeType(&value_, &value_, 0, type)))
        RaiseRuntimeError(rt::TypeMismatch);
    return value_;
}

std::string Variant::AsString() { return FromBstr(V_BSTR(&As(VT_BSTR))); }

IDispatch* Variant::AsObject() {
    if (V_VT(&value_) == VT_EMPTY || (V_VT(&value_) == VT_DISPATCH && !V_DISPATCH(&value_))) return nullptr;
    return V_DISPATCH(&As(VT_DISPATCH));
}

}  // namespace zan::com
