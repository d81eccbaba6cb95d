// Late-bound calls: members of an IDispatch object reached by name, and the
// adapters that give a C++ operation's arguments the form Invoke takes
// (typed calls over them: vtable_call.hpp).
//
//   DispatchCaller button(object, "Zan");
//   button.Get(L"hWnd").AsLong();
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/com/bstr.hpp"
#include "platform/com/com_ptr.hpp"
#include "platform/com/object_ref.hpp"
#include "platform/com/safe_array.hpp"
#include "platform/com/variant.hpp"

namespace zan::com {

// One argument as Invoke takes it, chosen by the C++ type of the operation's
// parameter: Value() is what goes into the call, a VARIANT of type kType,
// WriteBack() hands what the callee wrote by reference back to the caller's
// variable. By-reference arguments point into storage of the adapter, so the
// callee's writes land there.
template <class Parameter>
class Arg;

class ArgBase {
public:
    ArgBase() noexcept { VariantInit(&value_); }
    ArgBase(const ArgBase&) = delete;
    ArgBase& operator=(const ArgBase&) = delete;
    VARIANT Value() const noexcept { return value_; }
    void WriteBack() noexcept {}

protected:
    VARIANT value_;
};

// A long or a double by value.
template <class Number>
    requires std::is_arithmetic_v<Number>
class Arg<Number> : public ArgBase {
public:
    static constexpr VARTYPE kType = std::is_floating_point_v<Number> ? VT_R8 : VT_I4;
    explicit Arg(Number number) noexcept {
        V_VT(&value_) = kType;
        if constexpr (std::is_floating_point_v<Number>)
            V_R8(&value_) = number;
        else
            V_I4(&value_) = number;
    }
};

// A long by reference, written back.
template <>
class Arg<std::int32_t&> : public ArgBase {
public:
    static constexpr VARTYPE kType = VT_I4 | VT_BYREF;
    explicit Arg(std::int32_t& number) noexcept : number_(number), slot_(number) {
        V_VT(&value_) = kType;
        V_I4REF(&value_) = &slot_;
    }
    void WriteBack() noexcept { number_ = slot_; }

private:
    std::int32_t& number_;
    LONG slot_;
};

// A string, as a BSTR by value.
template <>
class Arg<const std::string&> : public ArgBase {
public:
    static constexpr VARTYPE kType = VT_BSTR;
    explicit Arg(const std::string& text) : text_(text) {
        V_VT(&value_) = kType;
        V_BSTR(&value_) = text_.Get();
    }

private:
    Bstr text_;
};

// A vector in: an array of its own, by reference, that the caller's values
// never come back from.
template <std::size_t N>
class Arg<const std::array<double, N>&> : public ArgBase {
public:
    static constexpr VARTYPE kType = VT_ARRAY | VT_R8 | VT_BYREF;
    explicit Arg(const std::array<double, N>& values) : array_(values) {
        V_VT(&value_) = kType;
        V_ARRAYREF(&value_) = array_.Address();
    }

protected:
    DoubleArray array_;
};

// A vector in and out: the same, read back into the caller's variable.
template <std::size_t N>
class Arg<std::array<double, N>&> : public Arg<const std::array<double, N>&> {
public:
    explicit Arg(std::array<double, N>& values) : Arg<const std::array<double, N>&>(values), values_(values) {}
    void WriteBack() { values_ = this->array_.template Values<N>(); }

private:
    std::array<double, N>& values_;
};

// An object, by reference (the callee may replace it; the caller's reference
// stays as it was).
template <>
class Arg<ObjectRef> : public ArgBase {
public:
    static constexpr VARTYPE kType = VT_DISPATCH | VT_BYREF;
    explicit Arg(const ObjectRef& object) : Arg(DispatchOf(object)) {}

protected:
    explicit Arg(ComPtr<IDispatch> object) noexcept : object_(std::move(object)) {
        V_VT(&value_) = kType;
        V_DISPATCHREF(&value_) = object_.InOut();
    }

private:
    ComPtr<IDispatch> object_;
};

// A call's result as the C++ operation's result type (none for void).
template <class Result>
Result ResultAs(Variant& result) {
    if constexpr (std::is_same_v<Result, std::int32_t>)
        return result.AsLong();
    else if constexpr (std::is_same_v<Result, double>)
        return result.AsDouble();
    else if constexpr (std::is_same_v<Result, std::string>)
        return result.AsString();
    else
        static_assert(std::is_void_v<Result>, "results are longs, doubles, strings or none");
}

// Late-bound calls on one object: each name is looked up once. A failure
// throws ZanError with the callee's number, source and description; `source`
// names the callee when it told nothing of its own.
class DispatchCaller {
public:
    DispatchCaller(ComPtr<IDispatch> object, std::string source);

    // Method `name` with `args` in declaration order; its result.
    Variant Call(const wchar_t* name, std::initializer_list<VARIANT> args = {});
    // Property `name`, with an index argument or none.
    Variant Get(const wchar_t* name, std::initializer_list<VARIANT> args = {});
    void Put(const wchar_t* name, VARIANT value);

private:
    DISPID IdOf(const wchar_t* name);
    Variant Run(const wchar_t* name, WORD flags, std::initializer_list<VARIANT> args);

    ComPtr<IDispatch> object_;
    std::string source_;
    std::map<std::wstring, DISPID, std::less<>> ids_;
};

}  // namespace zan::com
