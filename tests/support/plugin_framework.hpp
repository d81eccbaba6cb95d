// The reference framework that the loaded plug-in makes its host services
// and undo stacks from, as this platform's editor loads it: natively the
// framework installed in the process, on Windows Hubkit.dll's.
#pragma once

#include <memory>

#include "host/framework/reference_host.hpp"

namespace zan::testing {

std::shared_ptr<host::ReferenceFramework> LoadedPluginFramework();

}  // namespace zan::testing
