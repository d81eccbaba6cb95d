/*
 * Carries calls and undoable actions between the core and the framework's COM objects. Host
 * services and the undo stack are created through class factories and wrapped in classes that
 * forward each operation to an InterfaceCaller by the member's name and type. Actions cross both
 * ways: ExportAction wraps a core action in an ActionObject, which registers itself, so that
 * ImportAction can hand back the core action itself when that object returns from the framework.
 * Outside actions travel in a ComAction, which queries for the action interface at each call.
 */
#include "contract/com/framework_bridge_win.hpp"

#include "platform/com/com_error.hpp"
#include "platform/com/com_object.hpp"
#include "platform/com/vtable_call.hpp"

namespace zan::com {

namespace {

constexpr const char* kFrameworkSource = "Hubkit";

class ComHostServices : public HostServices {
public:
    explicit ComHostServices(ComPtr<IDispatch> object) : host_(std::move(object), kFrameworkSource) {}

#define ZAN_ARGUMENTS(...) __VA_OPT__(, ) __VA_ARGS__
// Arguments arrives with its parentheses, so writing it after ZAN_ARGUMENTS forms a macro call
// that strips them and adds a leading comma only if something is inside: (a, b) gives ", a, b"
// while () gives nothing, and the call ends after the name.
#define ZAN_HOST_OPERATION(Name, Result, Parameters, Arguments) \
    Result Name Parameters override { return host_.Invoke<&HostServices::Name>(L"" #Name ZAN_ARGUMENTS Arguments); }
#include "contract/host_operations.def"
#undef ZAN_HOST_OPERATION
#undef ZAN_ARGUMENTS

private:
    InterfaceCaller host_;
};

class ComUndoStack : public UndoStack {
public:
    explicit ComUndoStack(ComPtr<IDispatch> object) : stack_(std::move(object), kFrameworkSource) {}

    void PushAction(std::shared_ptr<ActionUndoRedo> action) override {
        stack_.Invoke<&UndoStack::PushAction>(L"PushAction", action);
    }
    ObjectRef GetUndoAction() override {
        return ImportAction(stack_.Call<&UndoStack::GetUndoAction>(L"GetUndoAction").AsObject());
    }
    ObjectRef GetRedoAction() override {
        return ImportAction(stack_.Call<&UndoStack::GetRedoAction>(L"GetRedoAction").AsObject());
    }

private:
    InterfaceCaller stack_;
};

// A core action behind the framework's interface (inside, the plain name
// ActionUndoRedo is the framework's).
class ActionObject final : public ComObjectWithErrorInfo<DispatchImpl<::ActionUndoRedo>> {
public:
    explicit ActionObject(std::shared_ptr<zan::ActionUndoRedo> action) : action_(std::move(action)) {
        // Registered under the pointer Identity gives; the destructor must withdraw that same
        // pointer, or a later object at this address could be taken for this action.
        RegisterExport(Identity(), action_);
    }
    ~ActionObject() override { UnregisterExport(Identity()); }

    STDMETHODIMP Undo() override {
        return Guarded(__uuidof(::ActionUndoRedo), [this] { action_->Undo(); });
    }
    STDMETHODIMP Redo() override {
        return Guarded(__uuidof(::ActionUndoRedo), [this] { action_->Redo(); });
    }

private:
    IUnknown* Identity() noexcept { return static_cast<::ActionUndoRedo*>(this); }

    std::shared_ptr<zan::ActionUndoRedo> action_;
};

// CoCreateInstance in its two steps, so that a failed creation has a callee to
// ask for its error information: the class factory.
ComPtr<IDispatch> CreateFrameworkObject(REFCLSID clsid) {
    ComPtr<IClassFactory> factory;
    Check(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                           reinterpret_cast<void**>(factory.Put())),
          kFrameworkSource);
    ComPtr<IDispatch> object;
    Check(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(object.Put())), factory.Get(),
          IID_IClassFactory, kFrameworkSource);
    return object;
}

ComPtr<::ActionUndoRedo> ActionInterfaceOf(IDispatch* object) {
    auto action = ComPtr<IDispatch>(object).As<::ActionUndoRedo>();
    if (!action) RaiseRuntimeError(rt::TypeMismatch);
    return action;
}

}  // namespace

std::shared_ptr<HostServices> ComFramework::CreateHostServices() {
    return std::make_shared<ComHostServices>(CreateFrameworkObject(CLSID_HostServices));
}

std::shared_ptr<UndoStack> ComFramework::CreateUndoStack() {
    return std::make_shared<ComUndoStack>(CreateFrameworkObject(CLSID_UndoStack));
}

void ComAction::Undo() { Call(&::ActionUndoRedo::Undo); }

void ComAction::Redo() { Call(&::ActionUndoRedo::Redo); }

void ComAction::Call(HRESULT (STDMETHODCALLTYPE ::ActionUndoRedo::*member)()) {
    const auto action = ActionInterfaceOf(Dispatch());
    Check((action.Get()->*member)(), action.Get(), __uuidof(::ActionUndoRedo), "ActionUndoRedo");
}

ObjectRef ImportAction(IDispatch* object) {
    if (!object) return nullptr;
    // Asked first because our own ActionObject has the action interface too: the next test would
    // accept it and wrap a core action in a ComAction.
    if (auto native = ExportedObject(object)) return native;
    if (ComPtr<IDispatch>(object).As<::ActionUndoRedo>()) return std::make_shared<ComAction>(ComPtr<IDispatch>(object));
    return std::make_shared<DispatchObject>(ComPtr<IDispatch>(object));
}

ComPtr<::ActionUndoRedo> ExportAction(const std::shared_ptr<ActionUndoRedo>& action) {
    if (!action) return {};
    if (const auto* outside = dynamic_cast<const DispatchObject*>(action.get()))
        return ActionInterfaceOf(outside->Dispatch());
    // Each call makes a new COM object, even for an action exported before; its shared pointer
    // keeps the core action alive.
    return MakeComObject<::ActionUndoRedo, ActionObject>(action);
}

}  // namespace zan::com
