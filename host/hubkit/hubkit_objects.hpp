// The framework's two classes as COM objects over the reference host, and the
// framework (world and undo stacks) that the objects of this process share.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>

#include "host/framework/reference_host.hpp"

namespace hubkit {

// The framework in use: one over a world of its own until the process's
// editor hands over its world (IHubkitWorld).
std::shared_ptr<host::ReferenceFramework>& CurrentFramework();
// Whether the module holds state of the process (the editor's world, a face
// other than the framework's own, IHubkitWorld); it then stays loaded.
bool HoldsProcessState() noexcept;

// Class factory entries: a new object answering `iid`, shown as the hook last
// chose.
HRESULT CreateHostServices(REFIID iid, void** out) noexcept;
HRESULT CreateUndoStack(REFIID iid, void** out) noexcept;

}  // namespace hubkit
