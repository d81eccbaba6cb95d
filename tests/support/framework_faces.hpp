// The framework as the plug-in meets it on this platform: the ways it
// meets it, for the tests that must hold in each, and the reference
// framework behind it. Natively there is one: the reference host's objects,
// called directly. On Windows Hubkit.dll's objects come with their dual
// interfaces, which the plug-in calls through their vtables, or as IDispatch
// alone, which it calls by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/framework/reference_host.hpp"

namespace zan::testing {

// The faces by name; the first is the framework's own.
std::vector<std::string> FrameworkFaces();

// The framework objects made from now on show `face`.
void ShowFramework(const std::string& face);

// The reference framework that the loaded plug-in makes its host services
// and undo stacks from: natively the one installed in the process, on
// Windows Hubkit.dll's.
std::shared_ptr<host::ReferenceFramework> LoadedPluginFramework();

}  // namespace zan::testing
