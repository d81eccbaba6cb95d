#include "platform/com/vtable_call.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "platform/com/com_error.hpp"

namespace zan::com {

namespace {

void Release(ITypeInfo* info, TYPEATTR* attributes) noexcept { info->ReleaseTypeAttr(attributes); }
void Release(ITypeInfo* info, FUNCDESC* function) noexcept { info->ReleaseFuncDesc(function); }

// A description that a type description hands out (its attributes, one of its
// functions), given back when done; null when it gave none.
template <class Description>
class Held {
public:
    Held(ITypeInfo* info, HRESULT hr, Description* description) noexcept
        : info_(info), description_(SUCCEEDED(hr) ? description : nullptr) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (description_) Release(info_, description_);
    }
    explicit operator bool() const noexcept { return description_ != nullptr; }
    const Description* operator->() const noexcept { return description_; }
    const Description& operator*() const noexcept { return *description_; }

private:
    ITypeInfo* info_;
    Description* description_;
};

Held<TYPEATTR> AttributesOf(ITypeInfo* info) noexcept {
    TYPEATTR* attributes = nullptr;
    const HRESULT hr = info->GetTypeAttr(&attributes);
    return {info, hr, attributes};
}

Held<FUNCDESC> FunctionOf(ITypeInfo* info, UINT index) noexcept {
    FUNCDESC* function = nullptr;
    const HRESULT hr = info->GetFuncDesc(index, &function);
    return {info, hr, function};
}

// The vtable side of a dual interface's description (a dual interface is
// described twice, as a dispinterface and as an interface); null for
// anything else.
ComPtr<ITypeInfo> VtableSide(const ComPtr<ITypeInfo>& info) {
    const auto attributes = AttributesOf(info.Get());
    if (!attributes || !(attributes->wTypeFlags & TYPEFLAG_FDUAL)) return {};
    if (attributes->typekind == TKIND_INTERFACE) return info;
    HREFTYPE side = 0;
    ComPtr<ITypeInfo> vtableSide;
    if (attributes->typekind != TKIND_DISPATCH || FAILED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &side)) ||
        FAILED(info->GetRefTypeInfo(side, vtableSide.Put())))
        return {};
    return vtableSide;
}

// An interface derived from IDispatch, to which Invoke hands an object
// argument as it is.
bool DispatchInterface(ITypeInfo* owner, const TYPEDESC& type) {
    ComPtr<ITypeInfo> referenced;
    if (type.vt != VT_USERDEFINED || FAILED(owner->GetRefTypeInfo(type.hreftype, referenced.Put()))) return false;
    const auto attributes = AttributesOf(referenced.Get());
    return attributes && (attributes->typekind == TKIND_DISPATCH ||
                          (attributes->typekind == TKIND_INTERFACE &&
                           (attributes->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE))));
}

// Whether a parameter of `type` takes what Arg passes in a VARIANT of type
// `argument`.
bool Takes(ITypeInfo* owner, const TYPEDESC& type, VARTYPE argument) {
    if (argument & VT_BYREF)
        return type.vt == VT_PTR && Takes(owner, *type.lptdesc, static_cast<VARTYPE>(argument & ~VT_BYREF));
    if (argument & VT_ARRAY) return type.vt == VT_SAFEARRAY && type.lptdesc->vt == (argument & ~VT_ARRAY);
    if (argument == VT_DISPATCH)
        return type.vt == VT_DISPATCH || (type.vt == VT_PTR && DispatchInterface(owner, *type.lptdesc));
    return type.vt == argument;
}

// The VARIANT type that holds what a member writes to an [out, retval] of
// `type`; VT_EMPTY for a type a VARIANT does not hold as it is.
VARTYPE ResultType(ITypeInfo* owner, const TYPEDESC& type) {
    static constexpr VARTYPE kHeld[] = {VT_I1,   VT_I2,    VT_I4,   VT_I8,       VT_UI1,     VT_UI2,    VT_UI4,
                                        VT_UI8,  VT_INT,   VT_UINT, VT_R4,       VT_R8,      VT_CY,     VT_DATE,
                                        VT_BOOL, VT_ERROR, VT_BSTR, VT_DISPATCH, VT_UNKNOWN, VT_VARIANT};
    if (type.vt != VT_PTR) return VT_EMPTY;
    const TYPEDESC& value = *type.lptdesc;
    if (value.vt == VT_PTR)
        return static_cast<VARTYPE>(DispatchInterface(owner, *value.lptdesc) ? VT_DISPATCH : VT_EMPTY);
    return std::find(std::begin(kHeld), std::end(kHeld), value.vt) != std::end(kHeld) ? value.vt
                                                                                      : static_cast<VARTYPE>(VT_EMPTY);
}

// The type of the member's [out, retval] (VT_EMPTY: none) when a call through
// its vtable slot may pass `arguments`, and a slot for the result where the
// operation `returns` one; nothing when it may not.
std::optional<VARTYPE> CalledWith(ITypeInfo* owner, const FUNCDESC& function, std::span<const VARTYPE> arguments,
                                  bool returns) {
    if ((function.funckind != FUNC_PUREVIRTUAL && function.funckind != FUNC_VIRTUAL) ||
        function.invkind != INVOKE_FUNC || function.callconv != CC_STDCALL ||
        function.elemdescFunc.tdesc.vt != VT_HRESULT)
        return std::nullopt;
    const auto count = static_cast<std::size_t>(function.cParams);
    if (count != arguments.size() && count != arguments.size() + 1) return std::nullopt;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const ELEMDESC& parameter = function.lprgelemdescParam[k];
        if ((parameter.paramdesc.wParamFlags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID)) ||
            !Takes(owner, parameter.tdesc, arguments[k]))
            return std::nullopt;
    }
    if (count == arguments.size()) return returns ? std::nullopt : std::optional<VARTYPE>(VT_EMPTY);
    const ELEMDESC& result = function.lprgelemdescParam[arguments.size()];
    const VARTYPE type = ResultType(owner, result.tdesc);
    if (!(result.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) || type == VT_EMPTY) return std::nullopt;
    return type;
}

}  // namespace

InterfaceCaller::InterfaceCaller(ComPtr<IDispatch> object, std::string source)
    : object_(object), source_(source), late_(std::move(object), std::move(source)) {}

std::size_t InterfaceCaller::NewMemberIndex() noexcept {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void InterfaceCaller::Bind(Member& member, const wchar_t* name, std::span<const VARTYPE> arguments, bool returns) {
    member.bound = true;
    MEMBERID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name);
    if (!Describe() || FAILED(interface_->GetIDsOfNames(&names, 1, &id))) return;
    const auto found = std::find(functions_.begin(), functions_.end(), id);
    if (found == functions_.end()) return;
    const auto function = FunctionOf(interface_.Get(), static_cast<UINT>(found - functions_.begin()));
    if (!function) return;
    const auto result = CalledWith(interface_.Get(), *function, arguments, returns);
    if (!result || function->oVft % sizeof(void*) != 0) return;
    member.slot = static_cast<std::size_t>(function->oVft) / sizeof(void*);
    member.function = (*reinterpret_cast<void* const* const*>(vtable_.Get()))[member.slot];
    member.result = *result;
}

bool InterfaceCaller::Describe() {
    if (described_) return static_cast<bool>(vtable_);
    described_ = true;
    UINT count = 0;
    ComPtr<ITypeInfo> info;
    if (FAILED(object_->GetTypeInfoCount(&count)) || count == 0 ||
        FAILED(object_->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put())) || !info)
        return false;
    ComPtr<ITypeInfo> side = VtableSide(info);
    if (!side) return false;
    const auto attributes = AttributesOf(side.Get());
    ComPtr<IUnknown> offered;
    if (!attributes || FAILED(object_->QueryInterface(attributes->guid, reinterpret_cast<void**>(offered.Put()))) ||
        !offered)
        return false;
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
        const auto function = FunctionOf(side.Get(), i);
        functions_.push_back(function && function->invkind == INVOKE_FUNC ? function->memid : DISPID_UNKNOWN);
    }
    iid_ = attributes->guid;
    interface_ = std::move(side);
    vtable_ = std::move(offered);
    return true;
}

void* InterfaceCaller::ResultSlot(Variant& result, VARTYPE type) noexcept {
    VARIANT* slot = result.Put();
    if (type == VT_VARIANT) return slot;
    std::memset(slot, 0, sizeof *slot);
    V_VT(slot) = type;
    return &V_I4(slot);  // every value a VARIANT holds starts where its long does
}

void InterfaceCaller::Fail(HRESULT hr) const { throw ZanError(CallError(hr, vtable_.Get(), iid_, source_)); }

}  // namespace zan::com
