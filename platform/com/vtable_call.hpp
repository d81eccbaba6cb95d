// Typed calls of an object's members as a C++ operation declares them: each
// member through its vtable slot, as a client compiled against the interface
// calls it, where the object's own type description places it there and
// agrees with the operation; otherwise by IDispatch::Invoke. The slots must
// come from the description: the framework's interfaces have more members
// than we call, so their positions are not ours to count.
//
//   InterfaceCaller host(object, "Hubkit");
//   host.Invoke<&HostServices::GetTrackPoint>(L"GetTrackPoint", track, index, point);
//
// A member goes through the vtable when the object describes a dual interface
// that it answers QueryInterface for, and the member there takes exactly the
// operation's arguments (as Arg passes them to Invoke) and at most one
// [out, retval] more, which a non-void operation needs. Anything else (no
// description, a plain IDispatch, another signature) goes by Invoke, its
// DISPID looked up once. Either way the arguments are the same adapters, the
// result is read the same way, and a failure throws the same ZanError: the
// callee's number, source and description.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/com_ptr.hpp"
#include "platform/com/dispatch_call.hpp"
#include "platform/com/variant.hpp"

namespace zan::com {

namespace detail {

// An argument's value in the member's own signature, by the type of the
// VARIANT that Arg makes of it.
template <VARTYPE Type>
auto Raw(const VARIANT& value) noexcept {
    if constexpr (Type == VT_I4)
        return V_I4(&value);
    else if constexpr (Type == VT_R8)
        return V_R8(&value);
    else if constexpr (Type == VT_BSTR)
        return V_BSTR(&value);
    else if constexpr (Type == (VT_I4 | VT_BYREF))
        return V_I4REF(&value);
    else if constexpr (Type == (VT_ARRAY | VT_R8 | VT_BYREF))
        return V_ARRAYREF(&value);
    else if constexpr (Type == (VT_DISPATCH | VT_BYREF))
        return V_DISPATCHREF(&value);
    else
        static_assert(Type != Type, "a type that Arg makes");
}

// What a C++ operation returns and the VARIANT types its arguments take.
template <class Operation>
struct OperationOf;
template <class Returned, class Class, class... Parameters>
struct OperationOf<Returned (Class::*)(Parameters...)> {
    using Result = Returned;
    static constexpr std::array<VARTYPE, sizeof...(Parameters)> kArguments{Arg<Parameters>::kType...};
};

}  // namespace detail

class InterfaceCaller {
public:
    InterfaceCaller(ComPtr<IDispatch> object, std::string source);

    // Method `name` as the C++ operation `Operation` declares it: each
    // argument adapted by its parameter's type (Arg), written back after the
    // call, and the result read as the operation's result type (none for void).
    template <auto Operation, class... Args>
    auto Invoke(const wchar_t* name, Args&... args) {
        Variant result = Call<Operation>(name, args...);
        return ResultAs<typename detail::OperationOf<decltype(Operation)>::Result>(result);
    }

    // The same, with the result as the member gave it.
    template <auto Operation, class... Args>
    Variant Call(const wchar_t* name, Args&... args) {
        return CallAs(Operation, MemberOf<Operation>(name), name, std::index_sequence_for<Args...>{}, args...);
    }

    // The vtable slot through which `Operation`'s member is called, counted
    // from the interface's first (QueryInterface at 0); none when it goes by
    // Invoke.
    template <auto Operation>
    std::optional<std::size_t> SlotOf(const wchar_t* name) {
        const Member& member = MemberOf<Operation>(name);
        return member.function ? std::optional(member.slot) : std::nullopt;
    }

private:
    // How one member is reached, settled on its first call.
    struct Member {
        bool bound = false;
        void* function = nullptr;  // its vtable entry; null: by Invoke
        std::size_t slot = 0;
        VARTYPE result = VT_EMPTY;  // the type of its [out, retval]; VT_EMPTY: it has none
    };

    // `Operation`'s member, bound on its first call. Each operation has one
    // index into the members of every caller.
    template <auto Operation>
    Member& MemberOf(const wchar_t* name) {
        static const std::size_t index = NewMemberIndex();
        if (index >= members_.size()) members_.resize(index + 1);
        Member& member = members_[index];
        if (!member.bound) {
            using Traits = detail::OperationOf<decltype(Operation)>;
            Bind(member, name, Traits::kArguments, !std::is_void_v<typename Traits::Result>);
        }
        return member;
    }

    // `member` a copy: a call that the callee makes back into us may bind
    // another member and move the table.
    template <class Result, class Class, class... Parameters, std::size_t... I, class... Args>
    Variant CallAs(Result (Class::*)(Parameters...), const Member member, const wchar_t* name,
                   std::index_sequence<I...>, Args&... args) {
        static_assert(sizeof...(Parameters) == sizeof...(Args), "one argument per parameter");
        [[maybe_unused]] std::tuple<Arg<Parameters>...> adapted(args...);
        Variant result = member.function ? ThroughVtable(member, std::get<I>(adapted)...)
                                         : late_.Call(name, {std::get<I>(adapted).Value()...});
        (std::get<I>(adapted).WriteBack(), ...);
        return result;
    }

    template <class... Adapted>
    Variant ThroughVtable(const Member& member, Adapted&... args) {
        Variant result;
        const HRESULT hr = member.result == VT_EMPTY
                               ? CallSlot(member.function, detail::Raw<Adapted::kType>(args.Value())...)
                               : CallSlot(member.function, detail::Raw<Adapted::kType>(args.Value())...,
                                          ResultSlot(result, member.result));
        if (FAILED(hr)) Fail(hr);
        return result;
    }

    // The vtable entry `function` of our interface called with `values`, each
    // of the type the member takes.
    template <class... Values>
    HRESULT CallSlot(void* function, Values... values) const {
        return reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Values...)>(function)(vtable_.Get(), values...);
    }

    static std::size_t NewMemberIndex() noexcept;
    // Where `member` is reached; `arguments` as Arg makes them, `returns`
    // for an operation with a result.
    void Bind(Member& member, const wchar_t* name, std::span<const VARTYPE> arguments, bool returns);
    // The interface the object describes and offers; false for none.
    bool Describe();
    // Where the member writes an [out, retval] of `type`: inside `result`, which
    // then holds it.
    static void* ResultSlot(Variant& result, VARTYPE type) noexcept;
    [[noreturn]] void Fail(HRESULT hr) const;

    ComPtr<IDispatch> object_;
    std::string source_;
    DispatchCaller late_;
    std::vector<Member> members_;
    bool described_ = false;
    ComPtr<ITypeInfo> interface_;      // the dual interface's vtable side
    ComPtr<IUnknown> vtable_;          // the object as that interface
    IID iid_{};                        // and its IID
    std::vector<MEMBERID> functions_;  // the interface's functions by index (methods only; others DISPID_UNKNOWN)
};

}  // namespace zan::com
