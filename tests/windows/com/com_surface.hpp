// Zan.dll's objects as a host and its scripts hold them: Hubkit.dll and
// Zan.dll registered in the program's apartment, a world with one closed
// square track shared with Hubkit.dll, and the plug-in's pieces (the plug-in,
// its toolbar control with the button, the action of a conversion) reached
// the way a client reaches them.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <vector>

#include "Hubkit.h"
#include "Zan.h"
#include "host/framework/reference_host.hpp"
#include "host/framework/world.hpp"
#include "platform/com/com_ptr.hpp"
#include "tests/windows/com/zan_module.hpp"

namespace zan::testing {

// In programs that link loaded_zan.cpp: the program's single-threaded
// apartment with both servers registered and Zan.dll kept loaded until the
// process ends, and new objects from its class factories.
ZanModule& Zan();
com::ComPtr<IPlug> NewPlugin();
com::ComPtr<_BiLinkList> NewList();

// A fresh world with a selected closed square track, handed to Hubkit.dll:
// every framework object made from now on works on it.
struct SharedWorld {
    SharedWorld();
    std::shared_ptr<host::World> World = std::make_shared<host::World>();
    std::shared_ptr<host::ReferenceFramework> Framework;
};

// The plug-in's toolbar control, from GetToolbarObject.
com::ComPtr<IDispatch> ToolbarOf(IPlug* plugin);
// A press of the control's first button, as the toolbar window reports it.
void ClickToolbar(IDispatch* toolbar);
// Its buttons collection and first button, read late bound.
com::ComPtr<IDispatch> ButtonsOf(IDispatch* toolbar);
com::ComPtr<IDispatch> FirstButtonOf(IDispatch* toolbar);

// The action the latest conversion pushed on the plug-in's undo stack, as the
// framework holds it.
com::ComPtr<::ActionUndoRedo> LatestAction(const SharedWorld& world);

// The DISPID of a member (S_OK expected).
DISPID DispidOf(IDispatch* object, const wchar_t* name);
// A late-bound property or method result by name (S_OK expected); the caller
// owns the VARIANT.
VARIANT LateGet(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args = {});

}  // namespace zan::testing
