/*
 * Hands out the process's installed framework, or null when it is no host::ReferenceFramework.
 */
#include "tests/support/plugin_framework.hpp"

#include "plugin/framework.hpp"

namespace zan::testing {

std::shared_ptr<host::ReferenceFramework> LoadedPluginFramework() {
    return std::dynamic_pointer_cast<host::ReferenceFramework>(InstalledFramework());
}

}  // namespace zan::testing
