// Object references between the core (zan::ObjectRef) and COM (IDispatch).
// An outside object enters the core as a DispatchObject, which gives its
// IDispatch back when the core passes it on; a core object that this module
// hands out as a COM object is registered while that COM object lives, so
// that it comes back as itself.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include "contract/host_services.hpp"
#include "platform/com/com_ptr.hpp"

namespace zan::com {

class DispatchObject : public virtual Object {
public:
    explicit DispatchObject(ComPtr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}
    IDispatch* Dispatch() const noexcept { return dispatch_.Get(); }

private:
    ComPtr<IDispatch> dispatch_;
};

// The core object that `object` (any of its interfaces) stands for, when it
// is one this module exported; null otherwise.
ObjectRef ExportedObject(IUnknown* object);

// Called by the COM object that exports `native`, for its lifetime.
void RegisterExport(IUnknown* identity, const ObjectRef& native);
void UnregisterExport(IUnknown* identity) noexcept;

// Null for null; an exported core object as itself; any other object as a
// DispatchObject.
ObjectRef ImportObject(IDispatch* dispatch);

// The IDispatch behind a DispatchObject (null for null); any other core
// object fails with error 13 (type mismatch).
ComPtr<IDispatch> DispatchOf(const ObjectRef& object);

}  // namespace zan::com
