// The frame of a late-bound call, checked before an interface's type
// description runs it: oleaut32 answers a malformed frame differently from
// one system to another, and Wine's crashes on some, while a script or host
// may send anything. A call that passes goes on to ITypeInfo.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace zan::com {

// GetIDsOfNames: a non-null IID, or no names or ids to fill.
HRESULT CheckNamesCall(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) noexcept;

// Invoke, against the member that `info` describes for `id` and `flags`: the
// IID, the parameter block, a member of that kind, the number of arguments
// (a property get may take more, which go to its result's default member, as
// Automation indexes a collection) and the named arguments; `argError`, when
// given, names the argument at fault.
HRESULT CheckInvoke(ITypeInfo* info, REFIID iid, DISPID id, WORD flags, const DISPPARAMS* params,
                    UINT* argError) noexcept;

}  // namespace zan::com
