// The framework's classes as the plug-in reaches them on Windows: HostServices
// and UndoStack are COM objects of the framework library, called through
// IDispatch by name (their vtables hold members we do not know), and undoable
// actions cross as the framework's ActionUndoRedo interface.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <memory>
#include <string>

#include "Hubkit.h"
#include "platform/com/com_ptr.hpp"
#include "platform/com/object_ref.hpp"
#include "plugin/framework.hpp"

namespace zan::com {

// Creates the framework's HostServices and UndoStack with CoCreateInstance.
class ComFramework : public Framework {
public:
    std::shared_ptr<HostServices> CreateHostServices() override;
    std::shared_ptr<UndoStack> CreateUndoStack() override;
};

// Late-bound calls on one object: each name is looked up once.
class DispatchCaller {
public:
    // `source` names the callee in errors that carry no source of their own.
    DispatchCaller(ComPtr<IDispatch> object, std::string source);

    // Invokes method `name` with `args` in declaration order. A failure
    // throws ZanError with the callee's number, source and description.
    VARIANT Call(const wchar_t* name, std::initializer_list<VARIANT> args);
    // The same, releasing the result at once.
    void CallIgnoringResult(const wchar_t* name, std::initializer_list<VARIANT> args);

    IDispatch* Object() const noexcept { return object_.Get(); }

private:
    DISPID IdOf(const wchar_t* name);

    ComPtr<IDispatch> object_;
    std::string source_;
    std::map<std::wstring, DISPID, std::less<>> ids_;
};

// An outside object with the framework's ActionUndoRedo interface, as the
// core's undoable action.
class ComAction : public DispatchObject, public ActionUndoRedo {
public:
    using DispatchObject::DispatchObject;
    void Undo() override;
    void Redo() override;
};

// An object coming from the framework: null, one of our exported actions as
// itself, an action as a ComAction, anything else as a DispatchObject.
ObjectRef ImportAction(IDispatch* object);

// An action as the framework's interface: an outside action as itself, a core
// action in a COM object of ours that lives as long as the framework keeps it.
ComPtr<::ActionUndoRedo> ExportAction(const std::shared_ptr<ActionUndoRedo>& action);

}  // namespace zan::com
