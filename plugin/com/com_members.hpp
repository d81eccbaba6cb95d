// Small pieces shared by the members of Zan's COM objects.
#pragma once

#include <oaidl.h>

#include "errors/error_record.hpp"
#include "platform/com/com_error.hpp"
#include "platform/com/com_object.hpp"

namespace zan::com {

// Writes a member's result; a missing out pointer is an invalid argument.
template <class Out, class Value>
void SetOut(Out* out, Value value) {
    if (!out) RaiseRuntimeError(rt::InvalidCall);
    *out = static_cast<Out>(value);
}

// The class factory's creation: a new T answered for `iid`; a failure while
// making it (the framework's objects cannot be had) travels with error
// information.
template <class T, class Default>
HRESULT CreateAs(REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        return MakeComObject<Default, T>()->QueryInterface(iid, out);
    } catch (...) {
        return ReturnError(CaughtError(), __uuidof(Default));
    }
}

}  // namespace zan::com
