// The ways the plug-in meets this platform's framework, for the tests that
// must hold in each. Natively there is one: the reference host's objects,
// called directly. On Windows Hubkit.dll's objects come with their dual
// interfaces, which the plug-in calls through their vtables, or as IDispatch
// alone, which it calls by name.
#pragma once

#include <string>
#include <vector>

namespace zan::testing {

// The faces by name; the first is the framework's own.
std::vector<std::string> FrameworkFaces();

// The framework objects made from now on show `face`.
void ShowFramework(const std::string& face);

}  // namespace zan::testing
