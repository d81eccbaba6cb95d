#include "platform/com/dispatch_frame_check.hpp"

namespace zan::com {

namespace {

// A member's parameters as a caller supplies them: the result and the locale
// are not the caller's to pass.
struct Arity {
    UINT Total = 0;
    UINT Required = 0;
};

Arity ArityOf(const FUNCDESC& f) {
    Arity arity;
    for (SHORT p = 0; p < f.cParams; ++p) {
        const USHORT flags = f.lprgelemdescParam[p].paramdesc.wParamFlags;
        if (flags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID)) continue;
        ++arity.Total;
        if (!(flags & (PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT))) ++arity.Required;
    }
    // A vararg member takes any number after its fixed ones.
    if (f.cParamsOpt == -1) arity.Total = 0xFFFF;
    return arity;
}

// The member of `id` that `flags` asks for; the answer of a miss otherwise.
HRESULT FindMember(ITypeInfo* info, DISPID id, WORD flags, FUNCDESC** found) noexcept {
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) return DISP_E_MEMBERNOTFOUND;
    const UINT count = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* f = nullptr;
        if (FAILED(info->GetFuncDesc(i, &f))) continue;
        if (f->memid == id && (static_cast<WORD>(f->invkind) & flags)) {
            *found = f;
            return S_OK;
        }
        info->ReleaseFuncDesc(f);
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CheckArguments(const FUNCDESC& f, WORD flags, const DISPPARAMS& params, UINT* argError) noexcept {
    const Arity arity = ArityOf(f);
    const bool put = f.invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF);
    if (params.cArgs < arity.Required) return DISP_E_BADPARAMCOUNT;
    if (params.cArgs > arity.Total && !(f.invkind == INVOKE_PROPERTYGET && (flags & DISPATCH_PROPERTYGET)))
        return DISP_E_BADPARAMCOUNT;
    // The value of a put is named DISPID_PROPERTYPUT; the other names are
    // parameter positions.
    if (put && (params.cNamedArgs == 0 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
        return DISP_E_PARAMNOTFOUND;
    for (UINT n = put ? 1 : 0; n < params.cNamedArgs; ++n) {
        const DISPID name = params.rgdispidNamedArgs[n];
        if (name < 0 || static_cast<UINT>(name) >= arity.Total) {
            if (argError) *argError = n;
            return DISP_E_PARAMNOTFOUND;
        }
    }
    return S_OK;
}

}  // namespace

HRESULT CheckNamesCall(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) noexcept {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i)
        if (!names[i]) return E_INVALIDARG;
    return S_OK;
}

HRESULT CheckInvoke(ITypeInfo* info, REFIID iid, DISPID id, WORD flags, const DISPPARAMS* params,
                    UINT* argError) noexcept {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!params || (params->cArgs && !params->rgvarg) || (params->cNamedArgs && !params->rgdispidNamedArgs) ||
        params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;
    FUNCDESC* member = nullptr;
    if (const HRESULT hr = FindMember(info, id, flags, &member); FAILED(hr)) return hr;
    const HRESULT hr = CheckArguments(*member, flags, *params, argError);
    info->ReleaseFuncDesc(member);
    return hr;
}

}  // namespace zan::com
