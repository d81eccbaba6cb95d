/*
 * Offers one face, the direct call, so choosing a face just checks its name; the reference
 * framework is the installed one downcast, null if of another type.
 */
#include <stdexcept>

#include "tests/support/framework_faces.hpp"

#include "plugin/framework.hpp"

namespace zan::testing {

std::vector<std::string> FrameworkFaces() { return {"called directly"}; }

void ShowFramework(const std::string& face) {
    if (face != FrameworkFaces().front()) throw std::invalid_argument("no framework face " + face);
}

std::shared_ptr<host::ReferenceFramework> LoadedPluginFramework() {
    return std::dynamic_pointer_cast<host::ReferenceFramework>(InstalledFramework());
}

}  // namespace zan::testing
