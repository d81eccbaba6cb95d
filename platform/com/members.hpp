// How the members of our COM objects answer, and the stand-in framework's
// members that forward to a C++ operation.
//
//   STDMETHODIMP get_Count(LONG* result) override {
//       return Member<_BiLinkList>(result, [&] { return list_.Count(); });
//   }
//   STDMETHODIMP GetTrackPoint(LONG track, LONG index, SAFEARRAY** point, LONG* result) override {
//       return Forward<_HostServices, &zan::HostServices::GetTrackPoint>(*services_, track, index, point, result);
//   }
//
// The rule for a missing out pointer, for every member of our objects'
// Automation interfaces: null where the member must write a result or read an
// argument by reference is answered E_POINTER, with error information like any
// other failure of a member, before the member does anything else (Required).
// IUnknown, IDispatch and the class factories answer a plain E_POINTER.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "errors/error_record.hpp"
#include "platform/com/bstr.hpp"
#include "platform/com/com_error.hpp"
#include "platform/com/com_object.hpp"
#include "platform/com/com_ptr.hpp"
#include "platform/com/object_ref.hpp"
#include "platform/com/safe_array.hpp"

namespace zan::com {

// The slot an out pointer names; null fails with E_POINTER.
template <class T>
T& Required(T* slot) {
    if (!slot) RaiseRuntimeError(static_cast<std::int32_t>(E_POINTER), "Missing result argument");
    return *slot;
}

// A C++ result as the COM type of its slot: strings as new BSTRs, bool as
// the Automation boolean, interface pointers handed over, numbers cast.
template <class Out, class Value>
Out ToCom(Value&& value) {
    using V = std::remove_cvref_t<Value>;
    if constexpr (std::is_same_v<Out, BSTR>)
        return ToBstr(value);
    else if constexpr (std::is_same_v<V, bool>)
        return value ? VARIANT_TRUE : VARIANT_FALSE;
    else if constexpr (requires { value.Detach(); })
        return value.Detach();
    else
        return static_cast<Out>(value);
}

// Runs a member's body: what it throws leaves the member as its HRESULT with
// error information naming the interface Itf.
template <class Itf, class Body>
HRESULT Member(Body&& body) noexcept {
    return Guarded(__uuidof(Itf), std::forward<Body>(body));
}

// The same for a member with one result: the body's value, written into
// `result` only when the body succeeded.
template <class Itf, class Out, class Body>
HRESULT Member(Out* result, Body&& body) noexcept {
    return Member<Itf>([&] {
        Out& slot = Required(result);
        slot = ToCom<Out>(body());
    });
}

// The class factory's creation: a new T answered for `iid`; a failure while
// making it travels with error information naming its default interface.
template <class T, class Default>
HRESULT CreateObject(REFIID iid, void** out) noexcept {
    if (!out) return WithoutErrorInfo(E_POINTER);
    *out = nullptr;
    try {
        return WithoutErrorInfo(MakeComObject<Default, T>()->QueryInterface(iid, out));
    } catch (...) {
        return ReturnError(CaughtError(), __uuidof(Default));
    }
}

// One COM argument as the C++ operation's parameter, chosen by the
// parameter's type: Get() is what the operation is called with, WriteBack()
// hands what it wrote to an argument in and out back to the caller.
template <class Parameter>
class Param;

// A long or a double by value.
template <class Number>
    requires std::is_arithmetic_v<Number>
class Param<Number> {
public:
    explicit Param(Number value) noexcept : value_(value) {}
    Number Get() const noexcept { return value_; }
    void WriteBack() noexcept {}

private:
    Number value_;
};

// A long in and out.
template <>
class Param<std::int32_t&> {
public:
    explicit Param(LONG* slot) : slot_(Required(slot)), value_(slot_) {}
    std::int32_t& Get() noexcept { return value_; }
    void WriteBack() noexcept { slot_ = value_; }

private:
    LONG& slot_;
    std::int32_t value_;
};

// A string, from a BSTR (null reads as empty).
template <>
class Param<const std::string&> {
public:
    explicit Param(BSTR value) : value_(FromBstr(value)) {}
    const std::string& Get() const noexcept { return value_; }
    void WriteBack() noexcept {}

private:
    std::string value_;
};

// A vector in, from an array of doubles by reference.
template <std::size_t N>
class Param<const std::array<double, N>&> {
public:
    explicit Param(SAFEARRAY** array) : array_(Required(array)), values_(ReadArray<N>(array_)) {}
    const std::array<double, N>& Get() const noexcept { return values_; }
    void WriteBack() {}
    SAFEARRAY* Array() const noexcept { return array_; }

protected:
    SAFEARRAY* array_;
    std::array<double, N> values_;
};

// A vector in and out: the same, written back into the caller's array.
template <std::size_t N>
class Param<std::array<double, N>&> : public Param<const std::array<double, N>&> {
public:
    using Param<const std::array<double, N>&>::Param;
    std::array<double, N>& Get() noexcept { return this->values_; }
    void WriteBack() { WriteArray(this->array_, this->values_); }
};

// An object by reference; the caller's reference is left as it is.
template <>
class Param<ObjectRef> {
public:
    explicit Param(IDispatch** object) : object_(ImportObject(Required(object))) {}
    ObjectRef Get() const { return object_; }
    void WriteBack() noexcept {}

private:
    ObjectRef object_;
};

namespace detail {

template <class Parameter>
inline constexpr bool kWrittenVector = false;
template <std::size_t N>
inline constexpr bool kWrittenVector<std::array<double, N>&> = true;

// The position of the first vector in and out among the parameters.
template <class... Parameters>
constexpr std::size_t WrittenVector() {
    constexpr bool written[] = {kWrittenVector<Parameters>..., true};
    std::size_t i = 0;
    while (!written[i]) ++i;
    return i;
}

// A result the operation does not return: 0 in a long, a copy of the vector
// it wrote in a VARIANT.
template <class... Parameters, class Params>
void FillIgnored(LONG& slot, const Params&) noexcept {
    slot = 0;
}
template <class... Parameters, class Params>
void FillIgnored(VARIANT& slot, const Params& params) {
    constexpr std::size_t written = WrittenVector<Parameters...>();
    static_assert(written < sizeof...(Parameters), "a VARIANT result copies a vector the operation writes");
    SAFEARRAY* copy = CopyDoubles(std::get<written>(params).Array());
    VariantInit(&slot);
    V_VT(&slot) = VT_ARRAY | VT_R8;
    V_ARRAY(&slot) = copy;
}

template <class Result, class Class, class... Parameters, class Object, class... ComArgs>
void Forward(Result (Class::*operation)(Parameters...), Object& object, std::tuple<ComArgs...> args) {
    constexpr std::size_t n = sizeof...(Parameters);
    static_assert(sizeof...(ComArgs) == n || sizeof...(ComArgs) == n + 1, "a COM argument a parameter, and a result");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        std::tuple<Param<Parameters>...> params(std::get<I>(args)...);
        if constexpr (sizeof...(ComArgs) == n) {
            static_assert(std::is_void_v<Result>, "a result needs its slot");
            (object.*operation)(std::get<I>(params).Get()...);
            (std::get<I>(params).WriteBack(), ...);
        } else {
            auto& slot = Required(std::get<n>(args));
            if constexpr (std::is_void_v<Result>) {
                (object.*operation)(std::get<I>(params).Get()...);
                (std::get<I>(params).WriteBack(), ...);
                FillIgnored<Parameters...>(slot, params);
            } else {
                auto value = (object.*operation)(std::get<I>(params).Get()...);
                (std::get<I>(params).WriteBack(), ...);
                slot = ToCom<std::remove_reference_t<decltype(slot)>>(std::move(value));
            }
        }
    }
    (std::index_sequence_for<Parameters...>{});
}

}  // namespace detail

// A member that calls `Operation` on `object`: each COM argument adapted by
// its parameter's type (Param) and written back when the operation may change
// it, and a trailing result slot, if there is one, filled with the
// operation's result or, for an operation without one, as FillIgnored says.
template <class Itf, auto Operation, class Object, class... ComArgs>
HRESULT Forward(Object& object, ComArgs... args) noexcept {
    return Member<Itf>([&] { detail::Forward(Operation, object, std::tuple<ComArgs...>(args...)); });
}

}  // namespace zan::com
