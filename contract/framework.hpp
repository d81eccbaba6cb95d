// Where the framework's classes come from: the COM bridge on Windows, the
// reference host natively. The plug-in asks the process's installed one
// (plugin/framework.hpp); a host provides one.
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

}  // namespace zan
