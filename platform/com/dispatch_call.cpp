/*
 * Turns a member name and VARIANT arguments into an IDispatch::Invoke call. Call, Get and Put
 * differ only in the flag they pass to Run, which gets the DISPID from IdOf, lays out the
 * arguments and throws ZanError on failure.
 */
#include "platform/com/dispatch_call.hpp"

#include <algorithm>
#include <vector>

#include "platform/com/com_error.hpp"

namespace zan::com {

// The object must not be null, since IdOf calls through it unchecked.
DispatchCaller::DispatchCaller(ComPtr<IDispatch> object, std::string source)
    : object_(std::move(object)), source_(std::move(source)) {}

Variant DispatchCaller::Call(const wchar_t* name, std::initializer_list<VARIANT> args) {
    return Run(name, DISPATCH_METHOD, args);
}

Variant DispatchCaller::Get(const wchar_t* name, std::initializer_list<VARIANT> args) {
    return Run(name, DISPATCH_PROPERTYGET, args);
}

void DispatchCaller::Put(const wchar_t* name, VARIANT value) { Run(name, DISPATCH_PROPERTYPUT, {value}); }

DISPID DispatchCaller::IdOf(const wchar_t* name) {
    if (const auto found = ids_.find(name); found != ids_.end()) return found->second;
    DISPID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name);
    // Throws before the emplace, so a name that fails is not cached and is asked for again next
    // time.
    Check(object_->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id), object_.Get(), IID_IDispatch, source_);
    ids_.emplace(name, id);
    return id;
}

Variant DispatchCaller::Run(const wchar_t* name, WORD flags, std::initializer_list<VARIANT> args) {
    const DISPID id = IdOf(name);
    const bool put = flags == DISPATCH_PROPERTYPUT;           // its value is the named argument
    // Shallow copies: strings, arrays and references stay the caller's and must outlive the call.
    // Arguments {a, b} go out as {b, a}.
    std::vector<VARIANT> reversed(args.begin(), args.end());  // Invoke takes the last argument first
    std::reverse(reversed.begin(), reversed.end());
    DISPID named = DISPID_PROPERTYPUT;
    // A put has one argument, its value, so the single named DISPID matches element 0.
    DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<UINT>(reversed.size()), put ? 1u : 0u};
    Variant result;
    EXCEPINFO exception{};
    UINT argError = 0;
    const HRESULT hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, put ? nullptr : result.Put(),
                                       &exception, &argError);
    if (FAILED(hr)) throw ZanError(InvokeError(hr, exception, object_.Get(), source_));
    return result;
}

}  // namespace zan::com
