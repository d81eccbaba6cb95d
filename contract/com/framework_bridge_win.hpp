// The framework's classes as the plug-in reaches them on Windows: HostServices
// and UndoStack are COM objects of the framework library, whose members are
// called through the vtable slots their type description gives (their
// interfaces hold members we do not know), or by name through IDispatch where
// it gives none; undoable actions cross as the framework's ActionUndoRedo
// interface.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>

#include "Hubkit.h"
#include "contract/framework.hpp"
#include "platform/com/com_ptr.hpp"
#include "platform/com/dispatch_call.hpp"
#include "platform/com/object_ref.hpp"

namespace zan::com {

// Creates the framework's HostServices and UndoStack through the class
// factories that the registry names.
class ComFramework : public Framework {
public:
    std::shared_ptr<HostServices> CreateHostServices() override;
    std::shared_ptr<UndoStack> CreateUndoStack() override;
};

// An outside object with the framework's ActionUndoRedo interface, as the
// core's undoable action.
class ComAction : public DispatchObject, public ActionUndoRedo {
public:
    using DispatchObject::DispatchObject;
    void Undo() override;
    void Redo() override;

private:
    void Call(HRESULT (STDMETHODCALLTYPE ::ActionUndoRedo::*member)());
};

// An object coming from the framework: null, one of our exported actions as
// itself, an action as a ComAction, anything else as a DispatchObject.
ObjectRef ImportAction(IDispatch* object);

// An action as the framework's interface: an outside action as itself, a core
// action in a COM object of ours that lives as long as the framework keeps it.
ComPtr<::ActionUndoRedo> ExportAction(const std::shared_ptr<ActionUndoRedo>& action);

// An action goes to the framework as the framework's interface, by reference.
template <>
class Arg<std::shared_ptr<ActionUndoRedo>> : public Arg<ObjectRef> {
public:
    explicit Arg(const std::shared_ptr<ActionUndoRedo>& action)
        : Arg<ObjectRef>(ComPtr<IDispatch>(ExportAction(action).Get())) {}
};

}  // namespace zan::com
