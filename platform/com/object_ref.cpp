/*
 * Translates references through a table, guarded by one mutex, from COM identity to core object.
 * ImportObject searches it first and wraps only on a miss; DispatchOf just unwraps and never
 * consults it. Entries keep neither side alive, so an export must be unregistered before its
 * address can be reused.
 */
#include "platform/com/object_ref.hpp"

#include <map>
#include <mutex>

#include "errors/error_record.hpp"

namespace zan::com {

namespace {

std::mutex exportsMutex;

// Weak: the COM object owns its core object, not this table.
std::map<IUnknown*, std::weak_ptr<Object>>& Exports() {
    static std::map<IUnknown*, std::weak_ptr<Object>> exports;
    return exports;
}

IUnknown* Identity(IUnknown* object) {
    ComPtr<IUnknown> identity = ComPtr<IUnknown>(object).As<IUnknown>();
    return identity.Get();  // the object stays alive through the caller's reference
}

}  // namespace

ObjectRef ExportedObject(IUnknown* object) {
    if (!object) return nullptr;
    // Found before locking, so the object's own code does not run under the mutex.
    IUnknown* identity = Identity(object);
    const std::lock_guard lock(exportsMutex);
    const auto found = Exports().find(identity);
    // An entry whose core object is gone gives null, like a miss.
    return found == Exports().end() ? nullptr : found->second.lock();
}

void RegisterExport(IUnknown* identity, const ObjectRef& native) {
    const std::lock_guard lock(exportsMutex);
    Exports()[identity] = native;
}

void UnregisterExport(IUnknown* identity) noexcept {
    const std::lock_guard lock(exportsMutex);
    Exports().erase(identity);
}

ObjectRef ImportObject(IDispatch* dispatch) {
    if (!dispatch) return nullptr;
    if (auto native = ExportedObject(dispatch)) return native;
    return std::make_shared<DispatchObject>(ComPtr<IDispatch>(dispatch));
}

ComPtr<IDispatch> DispatchOf(const ObjectRef& object) {
    if (!object) return {};
    // Object is a virtual base, so static_cast could not downcast here.
    const auto* outside = dynamic_cast<const DispatchObject*>(object.get());
    if (!outside) RaiseRuntimeError(rt::TypeMismatch);
    return ComPtr<IDispatch>(outside->Dispatch());
}

}  // namespace zan::com
