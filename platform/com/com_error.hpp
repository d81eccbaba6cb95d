// Errors at the COM boundary: a ZanError leaves a member as its HRESULT with
// an IErrorInfo carrying source and description, and a failed call into
// another object comes back as a ZanError with the callee's number (and its
// texts, when the callee vouches for them).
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

// A failure of one of our members that sets no error information: clears the
// thread's error object, so that a caller whom our ISupportErrorInfo sends to
// it does not take an older error for this one.
HRESULT WithoutErrorInfo(HRESULT hr) noexcept;

// The error of a failed IDispatch::Invoke of `callee`: the callee's exception
// for DISP_E_EXCEPTION, otherwise as CallError.
ErrorRecord InvokeError(HRESULT hr, EXCEPINFO& exception, IDispatch* callee, std::string_view fallbackSource);
// The error of a failed call of interface `iid` on `callee`: the thread's error
// information when the callee says that the interface sets it, otherwise (and
// for a null callee) the HRESULT with our own text, `fallbackSource` as its
// source. Either way no error object is left on the thread.
ErrorRecord CallError(HRESULT hr, IUnknown* callee, REFIID iid, std::string_view fallbackSource);

// Throws ZanError for a failed HRESULT: of a call of interface `iid` on
// `callee` as CallError has it, or, without a callee to ask, with our own text
// only.
void Check(HRESULT hr, IUnknown* callee, REFIID iid, std::string_view fallbackSource);
void Check(HRESULT hr, std::string_view fallbackSource);

}  // namespace zan::com
