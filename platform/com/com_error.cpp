/*
 * Carries errors across the COM boundary in both directions. ReturnError and WithoutErrorInfo
 * prepare the thread's error object for a caller; Check, CallError and InvokeError turn a failed
 * HRESULT into an ErrorRecord. That object outlives the call that set it, so a stale one must not
 * be taken for news of a later failure.
 */
#include "platform/com/com_error.hpp"

#include <windows.h>

#include <cstdio>

#include "platform/com/bstr.hpp"
#include "platform/com/com_ptr.hpp"
#include "platform/os_win.hpp"

namespace zan::com {

namespace {

// The system's text for `hr`, or its number where the system has none (Wine
// has none for most Automation codes).
std::string SystemText(HRESULT hr) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    // When the lookup fails the pointer is still null and the length 0; LocalFree accepts null.
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
    if (message.empty()) {
        char number[24];
        std::snprintf(number, sizeof number, "Error 0x%08X", static_cast<unsigned>(hr));
        return number;
    }
    return platform::Utf16ToUtf8(message);
}

ErrorRecord Record(HRESULT hr, BSTR source, BSTR description, std::string_view fallbackSource) {
    ErrorRecord error;
    error.Number = ErrorNumberFromHResult(static_cast<std::int32_t>(hr));
    // Only a null source or description is replaced; an empty, non-null one is kept.
    error.Source = source ? FromBstr(source) : std::string(fallbackSource);
    error.Description = description ? FromBstr(description) : SystemText(hr);
    return error;
}

}  // namespace

HRESULT ReturnError(const ErrorRecord& error, REFIID iid) noexcept {
    try {
        ComPtr<ICreateErrorInfo> create;
        if (SUCCEEDED(CreateErrorInfo(create.Put()))) {
            create->SetGUID(iid);
            create->SetSource(Bstr(error.Source).Get());
            create->SetDescription(Bstr(error.Description).Get());
            // SetErrorInfo takes its own reference, so the local pointers may release theirs.
            if (auto info = create.As<IErrorInfo>()) SetErrorInfo(0, info.Get());
        }
    } catch (...) {
        // Out of memory for the texts: the number still travels.
    }
    return static_cast<HRESULT>(HResultFromErrorNumber(error.Number));
}

HRESULT WithoutErrorInfo(HRESULT hr) noexcept {
    // A success code passes through without touching the error object.
    if (FAILED(hr)) SetErrorInfo(0, nullptr);
    return hr;
}

ErrorRecord InvokeError(HRESULT hr, EXCEPINFO& exception, IDispatch* callee, std::string_view fallbackSource) {
    if (hr != DISP_E_EXCEPTION) return CallError(hr, callee, IID_IDispatch, fallbackSource);
    // The callee may postpone its texts, so this must run before any field is read.
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    // A callee reports through either scode or wCode; zero in scode means the 16-bit code counts.
    const HRESULT code = exception.scode != 0 ? exception.scode
                                              : static_cast<HRESULT>(HResultFromErrorNumber(exception.wCode));
    ErrorRecord error = Record(code, exception.bstrSource, exception.bstrDescription, fallbackSource);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    // The strings were copied into the record and freed; clearing the structure prevents a second
    // release.
    exception = {};
    return error;
}

ErrorRecord CallError(HRESULT hr, IUnknown* callee, REFIID iid, std::string_view fallbackSource) {
    // An error object on the thread may be left from an earlier failure; only
    // the callee can tell whether this call set it.
    const auto support = ComPtr<IUnknown>(callee).As<ISupportErrorInfo>();
    ComPtr<IErrorInfo> info;
    // GetErrorInfo also removes the object from the thread, so it is asked only after the callee
    // confirms this interface.
    if (support && support->InterfaceSupportsErrorInfo(iid) == S_OK && GetErrorInfo(0, info.Put()) == S_OK && info) {
        Bstr source;
        Bstr description;
        info->GetSource(source.Put());
        info->GetDescription(description.Put());
        return Record(hr, source.Get(), description.Get(), fallbackSource);
    }
    // Drops an unconfirmed object before it can be passed on.
    SetErrorInfo(0, nullptr);
    return Record(hr, nullptr, nullptr, fallbackSource);
}

void Check(HRESULT hr, IUnknown* callee, REFIID iid, std::string_view fallbackSource) {
    if (FAILED(hr)) throw ZanError(CallError(hr, callee, iid, fallbackSource));
}

void Check(HRESULT hr, std::string_view fallbackSource) { Check(hr, nullptr, IID_NULL, fallbackSource); }

}  // namespace zan::com
