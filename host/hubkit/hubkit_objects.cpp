/*
 * Implements the two COM classes as thin wrappers over one shared framework. A creation request
 * goes through CreateShown, which returns the object itself or puts a DispatchFace before it,
 * depending on the requested interface and the face last chosen with ShowAs. Each object takes its
 * service or undo stack from CurrentFramework() when it is constructed and keeps it, so the
 * framework in place at creation decides which world the object works on. Calls that reach the
 * framework through these objects run under WorldLock.
 */
#include "host/hubkit/hubkit_objects.hpp"

#include <mutex>

#include "Hubkit.h"
#include "contract/com/framework_bridge_win.hpp"
#include "host/hubkit/hubkit_world.hpp"
#include "platform/com/com_object.hpp"
#include "platform/com/members.hpp"
#include "platform/com/object_ref.hpp"

namespace hubkit {

namespace {

using zan::com::ComObject;
using zan::com::ComObjectWithErrorInfo;
using zan::com::ComPtr;
using zan::com::DispatchImpl;
using zan::com::Member;
using zan::com::WithoutErrorInfo;

// Set by a successful UseWorld and not cleared afterwards, so a module that was given a world
// reports process state until the process ends.
bool worldShared = false;
// Read when an object is created, so changing it leaves the objects already handed out as they
// are.
HubkitFace face = HubkitFace::Dual;

// A framework object behind IDispatch alone, as a framework without dual
// interfaces offers it: QueryInterface knows IUnknown and IDispatch only, and
// the calls go to the object's IDispatch. `described` keeps the object's type
// description, which names the interface this face does not offer.
class DispatchFace final : public ComObject<IDispatch> {
public:
    DispatchFace(ComPtr<IDispatch> object, bool described) : object_(std::move(object)), described_(described) {}

    // A described face passes the question on to the wrapped object. Otherwise it answers 0, the
    // standard way for an IDispatch to say that it offers no type information.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (described_) return object_->GetTypeInfoCount(count);
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    // Matches GetTypeInfoCount: with a count of 0 no index is valid, so index 0 is refused too.
    // The out pointer is nulled first so that the caller finds nothing to release.
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) override {
        if (described_) return object_->GetTypeInfo(index, lcid, typeInfo);
        if (!typeInfo) return E_POINTER;
        *typeInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    // Names are resolved by the wrapped object, so the ids returned here are its own, and Invoke
    // can pass them back to it without translation.
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        return object_->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override {
        return object_->Invoke(id, iid, lcid, flags, params, result, exception, argError);
    }

private:
    ComPtr<IDispatch> object_;
    bool described_;
};

// A new T as the face shows it: the face applies to the object as the
// plug-in asks for it, IDispatch (or IUnknown); the hook and the interfaces
// asked for by name are the object itself.
template <class T, class Default>
HRESULT CreateShown(REFIID iid, void** out) noexcept {
    // Wrapping needs both a face other than Dual and a request for IDispatch or IUnknown. Under
    // DispatchOnly a request for IID_IDispatch gets a DispatchFace, while one for IHubkitWorld
    // still gets the object itself, so the hook stays reachable and can set the face back.
    if (face == HubkitFace::Dual || (iid != IID_IDispatch && iid != IID_IUnknown))
        return zan::com::CreateObject<T, Default>(iid, out);
    // The wrapper forwards to IDispatch, so that interface is fetched even when the caller asked
    // for IUnknown. The caller's own request is answered by the wrapper further down.
    ComPtr<IDispatch> object;
    if (const HRESULT hr = zan::com::CreateObject<T, Default>(IID_IDispatch, reinterpret_cast<void**>(object.Put()));
        FAILED(hr))
        return hr;
    // The function is noexcept, so an exception from making the wrapper would terminate the
    // process if it were not turned into an HRESULT here.
    try {
        // The two dispatch faces differ only in this flag: true for DescribedDispatch, false for
        // DispatchOnly.
        return zan::com::MakeComObject<IDispatch, DispatchFace>(std::move(object),
                                                                face == HubkitFace::DescribedDispatch)
            ->QueryInterface(iid, out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// One world serves the objects of every apartment: each call into it, and
// each object's making and end, holds this lock. Recursive, as ending an
// object may release another of ours.
std::recursive_mutex& WorldLock() {
    // A function-local static is constructed once even when several threads make the first call
    // together.
    static std::recursive_mutex lock;
    return lock;
}

// Each member forwards to the reference host's operation of its name: the
// arguments and results are adapted by the operation's C++ types.
class HostServicesObject final : public ComObjectWithErrorInfo<DispatchImpl<_HostServices>, IHubkitWorld> {
public:
    // The lock covers reading the shared framework pointer, which UseWorld may be replacing on
    // another thread.
    HostServicesObject() {
        const std::lock_guard lock(WorldLock());
        services_ = CurrentFramework()->CreateHostServices();
    }
    ~HostServicesObject() override {
        const std::lock_guard lock(WorldLock());
        // Reset by hand because members are destroyed after the destructor body, when the guard
        // has already given up the lock. Left to the implicit destruction, the service could end
        // while another thread is inside the world.
        services_.reset();
    }

    // A member supplies only its COM signature and the address of the operation; Serve adds the
    // lock and the conversion. A new member must follow the same pattern to stay under the lock.
    STDMETHODIMP AttachHost(IDispatch** host) override { return Serve<&zan::HostServices::AttachHost>(host); }
    STDMETHODIMP CompletePolygon(LONG polygon, LONG* result) override {
        return Serve<&zan::HostServices::CompletePolygon>(polygon, result);
    }
    STDMETHODIMP GetPolygonVector4(LONG polygon, SAFEARRAY** record) override {
        return Serve<&zan::HostServices::GetPolygonVector4>(polygon, record);
    }
    STDMETHODIMP GetFirstPolygonVertex(LONG polygon, LONG* vertex) override {
        return Serve<&zan::HostServices::GetFirstPolygonVertex>(polygon, vertex);
    }
    STDMETHODIMP CreatePolygon(LONG* polygon) override { return Serve<&zan::HostServices::CreatePolygon>(polygon); }
    STDMETHODIMP AddPolygonVertex(LONG polygon, SAFEARRAY** vertex, LONG* result) override {
        return Serve<&zan::HostServices::AddPolygonVertex>(polygon, vertex, result);
    }
    STDMETHODIMP AddPolygonToGroup(LONG polygon, LONG group) override {
        return Serve<&zan::HostServices::AddPolygonToGroup>(polygon, group);
    }
    STDMETHODIMP GetNextPolygonVertex(LONG vertex, LONG* next) override {
        return Serve<&zan::HostServices::GetNextPolygonVertex>(vertex, next);
    }
    STDMETHODIMP CreateGroup(BSTR name, LONG* group) override {
        return Serve<&zan::HostServices::CreateGroup>(name, group);
    }
    STDMETHODIMP IsTrackCyclic(LONG track, LONG* cyclic) override {
        return Serve<&zan::HostServices::IsTrackCyclic>(track, cyclic);
    }
    STDMETHODIMP GetTrackPointCount(LONG track, LONG* count) override {
        return Serve<&zan::HostServices::GetTrackPointCount>(track, count);
    }
    STDMETHODIMP GetTrackPoint(LONG track, LONG index, SAFEARRAY** point, LONG* result) override {
        return Serve<&zan::HostServices::GetTrackPoint>(track, index, point, result);
    }
    STDMETHODIMP SetVertexVector4(LONG vertex, SAFEARRAY** record, LONG* result) override {
        return Serve<&zan::HostServices::SetVertexVector4>(vertex, record, result);
    }
    STDMETHODIMP GetDistanceBetweenPoints(SAFEARRAY** p, SAFEARRAY** q, double* distance) override {
        return Serve<&zan::HostServices::GetDistanceBetweenPoints>(p, q, distance);
    }
    STDMETHODIMP CopyVector(SAFEARRAY** destination, SAFEARRAY** source, VARIANT* result) override {
        return Serve<&zan::HostServices::CopyVector>(destination, source, result);
    }
    STDMETHODIMP NormalizeVector(SAFEARRAY** source, SAFEARRAY** result, VARIANT* done) override {
        return Serve<&zan::HostServices::NormalizeVector>(source, result, done);
    }
    STDMETHODIMP GetTrackName(LONG track, BSTR* name) override {
        return Serve<&zan::HostServices::GetTrackName>(track, name);
    }
    STDMETHODIMP GetCrossProduct(SAFEARRAY** a, SAFEARRAY** b, SAFEARRAY** result) override {
        return Serve<&zan::HostServices::GetCrossProduct>(a, b, result);
    }
    STDMETHODIMP GetAngleBetweenVectors(SAFEARRAY** u, SAFEARRAY** v, double* degrees) override {
        return Serve<&zan::HostServices::GetAngleBetweenVectors>(u, v, degrees);
    }
    STDMETHODIMP AddToVector(SAFEARRAY** sum, SAFEARRAY** addend, VARIANT* result) override {
        return Serve<&zan::HostServices::AddToVector>(sum, addend, result);
    }
    STDMETHODIMP GetVectorBetweenPoints(SAFEARRAY** p, SAFEARRAY** q, SAFEARRAY** result, VARIANT* done) override {
        return Serve<&zan::HostServices::GetVectorBetweenPoints>(p, q, result, done);
    }
    STDMETHODIMP ScaleVector(SAFEARRAY** v, double factor, VARIANT* result) override {
        return Serve<&zan::HostServices::ScaleVector>(v, factor, result);
    }
    STDMETHODIMP GetSelectedEntity(LONG* type, LONG* entity) override {
        return Serve<&zan::HostServices::GetSelectedEntity>(type, entity);
    }
    STDMETHODIMP NotifyWorldChanged() override { return Serve<&zan::HostServices::NotifyWorldChanged>(); }
    STDMETHODIMP RegisterUndoStep(LONG pluginIndex) override {
        return Serve<&zan::HostServices::RegisterUndoStep>(pluginIndex);
    }
    STDMETHODIMP AddGroupToWorld(LONG group, LONG parent, LONG* result) override {
        return Serve<&zan::HostServices::AddGroupToWorld>(group, parent, result);
    }
    STDMETHODIMP ReportMessage(BSTR text, LONG* kind) override {
        return Serve<&zan::HostServices::ReportMessage>(text, kind);
    }
    STDMETHODIMP ReportErrorInfo(LONG number, BSTR description, BSTR source) override {
        return Serve<&zan::HostServices::ReportErrorInfo>(number, description, source);
    }
    STDMETHODIMP GetApplicationLCID(LONG* lcid) override { return Serve<&zan::HostServices::GetApplicationLCID>(lcid); }
    STDMETHODIMP RemoveGroupFromWorld(LONG group, LONG* result) override {
        return Serve<&zan::HostServices::RemoveGroupFromWorld>(group, result);
    }
    STDMETHODIMP RestoreGroupToWorld(LONG group, LONG rootGroup, LONG* result) override {
        return Serve<&zan::HostServices::RestoreGroupToWorld>(group, rootGroup, result);
    }

    // Replaces the shared framework with a new one over the given world. Objects created earlier,
    // including the one this is called on, keep the service or stack they took from the previous
    // framework, so the call must come before the creation of the objects meant to use the new
    // world.
    STDMETHODIMP UseWorld(const std::shared_ptr<host::World>* world) override {
        // Both a null pointer and an empty shared_ptr are refused before anything has changed.
        if (!world || !*world) return WithoutErrorInfo(E_POINTER);
        const std::lock_guard lock(WorldLock());
        try {
            // The new framework is complete before the assignment starts, so if making it throws,
            // the previous one stays in use and worldShared keeps its value.
            CurrentFramework() = std::make_shared<host::ReferenceFramework>(*world);
        } catch (...) {
            return WithoutErrorInfo(E_OUTOFMEMORY);
        }
        // Reached only after the swap succeeded; from here on DllCanUnloadNow answers S_FALSE.
        worldShared = true;
        return S_OK;
    }
    // Copies the shared pointer, so the caller keeps its framework alive even if a later UseWorld
    // replaces the current one.
    STDMETHODIMP GetFramework(std::shared_ptr<host::ReferenceFramework>* framework) override {
        if (!framework) return WithoutErrorInfo(E_POINTER);
        const std::lock_guard lock(WorldLock());
        *framework = CurrentFramework();
        return S_OK;
    }
    STDMETHODIMP ShowAs(HubkitFace shown) override {
        // An enum variable can carry values outside its enumerators, and this one comes from
        // another module. Any value but the three faces is refused and the current face stays.
        if (shown != HubkitFace::Dual && shown != HubkitFace::DispatchOnly && shown != HubkitFace::DescribedDispatch)
            return E_INVALIDARG;
        // Setting Dual again removes the face as a reason to stay loaded; a shared world remains
        // one.
        face = shown;
        return S_OK;
    }

private:
    // Runs one operation on this object's service under the world lock. The operation is a
    // template argument, so its C++ parameter types are known at compile time and Forward can
    // match the COM arguments to them.
    template <auto Operation, class... ComArgs>
    HRESULT Serve(ComArgs... args) noexcept {
        const std::lock_guard lock(WorldLock());
        return zan::com::Forward<_HostServices, Operation>(*services_, args...);
    }

    std::shared_ptr<zan::HostServices> services_;
};

// Converts by hand instead of through Serve, because actions have to cross between the caller's
// COM pointers and the framework's own action type in both directions.
class UndoStackObject final : public ComObjectWithErrorInfo<DispatchImpl<_UndoStack>> {
public:
    UndoStackObject() {
        const std::lock_guard lock(WorldLock());
        stack_ = CurrentFramework()->CreateUndoStack();
    }
    ~UndoStackObject() override {
        const std::lock_guard lock(WorldLock());
        // Dropped while the guard is still in scope, for the same reason as services_ in
        // HostServicesObject.
        stack_.reset();
    }

    STDMETHODIMP PushAction(ActionUndoRedo** action) override {
        const std::lock_guard lock(WorldLock());
        return Member<_UndoStack>([&] {
            IDispatch* given = zan::com::Required(action);
            // The import may yield another kind of action than the stack takes; the dynamic cast
            // then leaves pushed empty.
            auto pushed = std::dynamic_pointer_cast<zan::ActionUndoRedo>(zan::com::ImportAction(given));
            // Raises a type mismatch only when an object was given but did not turn out to be an
            // ActionUndoRedo. With no object given, this check lets an empty pointer through to
            // the stack.
            if (!pushed && given) zan::RaiseRuntimeError(zan::rt::TypeMismatch);
            stack_->PushAction(std::move(pushed));
        });
    }
    STDMETHODIMP GetUndoAction(IDispatch** action) override {
        const std::lock_guard lock(WorldLock());
        // The action is fetched and converted under one lock, so no other call through these
        // objects can change the stack between the two steps.
        return Member<_UndoStack>(action, [&] { return zan::com::DispatchOf(stack_->GetUndoAction()); });
    }
    STDMETHODIMP GetRedoAction(IDispatch** action) override {
        const std::lock_guard lock(WorldLock());
        return Member<_UndoStack>(action, [&] { return zan::com::DispatchOf(stack_->GetRedoAction()); });
    }

private:
    std::shared_ptr<zan::UndoStack> stack_;
};

}  // namespace

// Returns a reference to the shared pointer itself, which lets UseWorld swap the framework by
// plain assignment. The callers here hold WorldLock while they use the reference; a new caller
// must do the same, as the swap could otherwise run during its read.
std::shared_ptr<host::ReferenceFramework>& CurrentFramework() {
    // Never destroyed: the undo stacks hold actions of other modules, which
    // may be gone by the time this one unloads.
    static auto& framework = *new std::shared_ptr<host::ReferenceFramework>(
        std::make_shared<host::ReferenceFramework>(std::make_shared<host::World>()));
    return framework;
}

// Either reason is enough. A shared world holds the module for good, a face only until it is set
// back to Dual.
bool HoldsProcessState() noexcept { return worldShared || face != HubkitFace::Dual; }

HRESULT CreateHostServices(REFIID iid, void** out) noexcept {
    return CreateShown<HostServicesObject, _HostServices>(iid, out);
}

HRESULT CreateUndoStack(REFIID iid, void** out) noexcept { return CreateShown<UndoStackObject, _UndoStack>(iid, out); }

}  // namespace hubkit
