// Where the framework's classes come from. The process installs one framework
// (the COM bridge on Windows, the reference host natively) before it creates a
// plug-in, as a real process has the framework registered before it loads us.
#pragma once

#include <memory>

#include "contract/host_services.hpp"

namespace zan {

class Framework {
public:
    virtual ~Framework() = default;
    virtual std::shared_ptr<HostServices> CreateHostServices() = 0;
    virtual std::shared_ptr<UndoStack> CreateUndoStack() = 0;
};

// Installs the process's framework and returns the one it replaces.
std::shared_ptr<Framework> InstallFramework(std::shared_ptr<Framework> framework);
// The framework installed now; null when there is none.
std::shared_ptr<Framework> InstalledFramework();

// Both fail with "Class not registered" (0x80040154) when no framework is installed.
std::shared_ptr<HostServices> CreateHostServicesObject();
std::shared_ptr<UndoStack> CreateUndoStackObject();

}  // namespace zan
