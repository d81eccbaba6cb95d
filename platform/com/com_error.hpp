// Errors at the COM boundary: a ZanError leaves a member as its HRESULT with
// an IErrorInfo carrying source and description, and a failed call into
// another object comes back as a ZanError with the callee's number.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string_view>

#include "errors/error_record.hpp"

namespace zan::com {

// Sets the thread's error information for `error` and returns its HRESULT.
HRESULT ReturnError(const ErrorRecord& error, REFIID iid) noexcept;

// Runs `body`; a thrown error becomes the member's failure result.
template <class Body>
HRESULT Guarded(REFIID iid, Body&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (...) {
        return ReturnError(CaughtError(), iid);
    }
}

// The error of a failed IDispatch::Invoke; `fallbackSource` names the callee
// when it told nothing of its own.
ErrorRecord InvokeError(HRESULT hr, EXCEPINFO& exception, std::string_view fallbackSource);
// The error of a failed vtable call, from the thread's error information.
ErrorRecord CallError(HRESULT hr, std::string_view fallbackSource);

// Throws ZanError for a failed HRESULT.
void Check(HRESULT hr, std::string_view fallbackSource);

}  // namespace zan::com
