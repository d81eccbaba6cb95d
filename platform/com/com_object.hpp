// Reference-counted COM objects of this module, and IDispatch driven by the
// type library that describes an interface, so that DISPIDs, names and
// argument coercion come from one place.
//
//   class Thing : public ComObject<DispatchImpl<IThing>, ISupportErrorInfo> { ... };
//   ComPtr<IThing> thing = MakeComObject<Thing>(args...);
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/com_ptr.hpp"
#include "platform/com/dispatch_frame_check.hpp"

namespace zan::com {

// Live objects and server locks of this module: DllCanUnloadNow is S_OK at 0.
void LockModule() noexcept;
void UnlockModule() noexcept;
long ModuleLocks() noexcept;

// The type description of an interface: from this module's own type library
// (resource TYPELIB 1) or else from the library the registry names for it.
HRESULT TypeInfoOf(REFIID iid, ITypeInfo** typeInfo) noexcept;

// IDispatch of one dual interface through its type description. Each such base
// has its own vtable, so an object may carry several dual interfaces.
template <class Itf>
class DispatchImpl : public Itf {
public:
    using Interface = Itf;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** typeInfo) override {
        if (!typeInfo) return E_POINTER;
        *typeInfo = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return TypeInfoOf(__uuidof(Itf), typeInfo);
    }
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (const HRESULT hr = CheckNamesCall(iid, names, count, ids); FAILED(hr)) return hr;
        ComPtr<ITypeInfo> info;
        if (const HRESULT hr = TypeInfoOf(__uuidof(Itf), info.Put()); FAILED(hr)) return hr;
        return info->GetIDsOfNames(names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override {
        ComPtr<ITypeInfo> info;
        if (const HRESULT hr = TypeInfoOf(__uuidof(Itf), info.Put()); FAILED(hr)) return hr;
        if (const HRESULT hr = CheckInvoke(info.Get(), iid, id, flags, params, argError); FAILED(hr)) return hr;
        return info->Invoke(static_cast<Itf*>(this), id, flags, params, result, exception, argError);
    }
};

// Tells callers that the object's failing members set error information.
class ErrorInfoSupport : public ISupportErrorInfo {
public:
    using Interface = ISupportErrorInfo;
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }
};

namespace detail {
template <class T>
struct InterfaceOf {
    using type = T;
};
template <class T>
    requires requires { typename T::Interface; }
struct InterfaceOf<T> {
    using type = typename T::Interface;
};
}  // namespace detail

// IUnknown over the listed bases (interfaces or DispatchImpl<...>); IDispatch
// and IUnknown answer with the first base.
template <class... Bases>
class ComObject : public Bases... {
public:
    ComObject() noexcept { LockModule(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() { UnlockModule(); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown)
            *out = FirstInterface();
        else
            (void)(Offer<Bases>(iid, out) || ...);
        if (!*out) return E_NOINTERFACE;
        static_cast<IUnknown*>(*out)->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references_); }
    STDMETHODIMP_(ULONG) Release() override {
        const long left = --references_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

private:
    template <class Base>
    bool Offer(REFIID iid, void** out) noexcept {
        using Itf = typename detail::InterfaceOf<Base>::type;
        if (iid == __uuidof(Itf)) {
            *out = static_cast<Itf*>(static_cast<Base*>(this));
            return true;
        }
        if constexpr (std::is_base_of_v<IDispatch, Itf>) {
            if (iid == IID_IDispatch) {
                *out = static_cast<IDispatch*>(static_cast<Base*>(this));
                return true;
            }
        }
        return false;
    }

    IUnknown* FirstInterface() noexcept {
        using First = std::tuple_element_t<0, std::tuple<Bases...>>;
        return static_cast<First*>(this);
    }

    std::atomic<long> references_{0};
};

// A new object behind one reference of its interface Itf.
template <class Itf, class T, class... Args>
ComPtr<Itf> MakeComObject(Args&&... args) {
    auto* object = new T(std::forward<Args>(args)...);
    object->AddRef();
    return ComPtr<Itf>::Adopt(static_cast<Itf*>(object));
}

}  // namespace zan::com
