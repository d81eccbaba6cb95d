// The framework the plug-in's objects are made by. The process installs one
// before it creates a plug-in, as a real process has the framework registered
// before it loads us.
#pragma once

#include <memory>

#include "contract/framework.hpp"

namespace zan {

// Installs the process's framework and returns the one it replaces.
std::shared_ptr<Framework> InstallFramework(std::shared_ptr<Framework> framework);
// The framework installed now; null when there is none.
std::shared_ptr<Framework> InstalledFramework();

// Both fail with "Class not registered" (0x80040154) when no framework is installed.
std::shared_ptr<HostServices> CreateHostServicesObject();
std::shared_ptr<UndoStack> CreateUndoStackObject();

}  // namespace zan
