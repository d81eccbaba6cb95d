// Reference-counted COM objects of this module, and IDispatch driven by the
// type library that describes an interface, so that DISPIDs, names and
// argument coercion come from one place.
//
//   class Thing : public ComObjectWithErrorInfo<DispatchImpl<IThing>> { ... };
//   ComPtr<IThing> thing = MakeComObject<IThing, Thing>(args...);
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/com_error.hpp"
#include "platform/com/com_ptr.hpp"
#include "platform/com/dispatch_frame_check.hpp"

namespace zan::com {

// Live objects and server locks of this module: DllCanUnloadNow is S_OK at 0.
void LockModule() noexcept;
void UnlockModule() noexcept;
long ModuleLocks() noexcept;

// The type description of an interface: from this module's own type library
// (resource TYPELIB 1), its private one (TYPELIB 2), or else from the library
// the registry names for it. Each call looks it up; DispatchImpl keeps it.
HRESULT LookUpTypeInfo(REFIID iid, ITypeInfo** typeInfo) noexcept;

// IDispatch of one dual interface through its type description. Each such base
// has its own vtable, so an object may carry several dual interfaces. Its own
// failures (a malformed call, an unknown name or member, arguments that do not
// fit) set no error information; a member's failure comes back as
// DISP_E_EXCEPTION with the member's error in the EXCEPINFO.
template <class Itf>
class DispatchImpl : public Itf {
public:
    using Interface = Itf;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return WithoutErrorInfo(E_POINTER);
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** typeInfo) override {
        if (!typeInfo) return WithoutErrorInfo(E_POINTER);
        *typeInfo = nullptr;
        if (index != 0) return WithoutErrorInfo(DISP_E_BADINDEX);
        ITypeInfo* info = TypeInfo();
        if (!info) return WithoutErrorInfo(TYPE_E_ELEMENTNOTFOUND);
        info->AddRef();
        *typeInfo = info;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (const HRESULT hr = CheckNamesCall(iid, names, count, ids); FAILED(hr)) return WithoutErrorInfo(hr);
        ITypeInfo* info = TypeInfo();
        if (!info) return WithoutErrorInfo(TYPE_E_ELEMENTNOTFOUND);
        return WithoutErrorInfo(info->GetIDsOfNames(names, count, ids));
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override {
        ITypeInfo* info = TypeInfo();
        if (!info) return WithoutErrorInfo(TYPE_E_ELEMENTNOTFOUND);
        if (const HRESULT hr = CheckInvoke(info, iid, id, flags, params, argError); FAILED(hr))
            return WithoutErrorInfo(hr);
        const HRESULT hr = info->Invoke(static_cast<Itf*>(this), id, flags, params, result, exception, argError);
        return hr == DISP_E_EXCEPTION ? hr : WithoutErrorInfo(hr);
    }

private:
    // The interface's description, found once for each interface and kept
    // for the life of the process, as LookUpTypeInfo keeps its libraries; a
    // lookup that finds nothing is tried again on the next call.
    static ITypeInfo* TypeInfo() noexcept {
        static std::atomic<ITypeInfo*> cached{nullptr};
        if (ITypeInfo* info = cached.load(std::memory_order_acquire)) return info;
        ITypeInfo* found = nullptr;
        if (FAILED(LookUpTypeInfo(__uuidof(Itf), &found))) return nullptr;
        ITypeInfo* earlier = nullptr;
        if (cached.compare_exchange_strong(earlier, found, std::memory_order_acq_rel)) return found;
        found->Release();
        return earlier;
    }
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

// ISupportErrorInfo of an object with the bases `Bases`: the interface of each
// sets error information when a member fails, and so does IDispatch when one
// of them is dual; IUnknown, ISupportErrorInfo and every other IID do not.
template <class... Bases>
class ErrorInfoOfBases : public ISupportErrorInfo {
public:
    using Interface = ISupportErrorInfo;
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override {
        return (SetBy<typename InterfaceOf<Bases>::type>(iid) || ...) ? S_OK : S_FALSE;
    }

private:
    template <class Itf>
    static bool SetBy(REFIID iid) noexcept {
        return iid == __uuidof(Itf) || (std::is_base_of_v<IDispatch, Itf> && iid == IID_IDispatch);
    }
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

// ComObject that tells callers, through ISupportErrorInfo, that the members of
// its bases set error information when they fail (Guarded, Member), the
// IDispatch of a dual base included; a failure that carries none clears it
// (WithoutErrorInfo).
template <class... Bases>
class ComObjectWithErrorInfo : public ComObject<Bases..., detail::ErrorInfoOfBases<Bases...>> {};

// A new object behind one reference of its interface Itf.
template <class Itf, class T, class... Args>
ComPtr<Itf> MakeComObject(Args&&... args) {
    auto* object = new T(std::forward<Args>(args)...);
    object->AddRef();
    return ComPtr<Itf>::Adopt(static_cast<Itf*>(object));
}

}  // namespace zan::com
