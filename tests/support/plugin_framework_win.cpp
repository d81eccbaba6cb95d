/*
 * Creates the host services object through COM and asks its IHubkitWorld interface for the
 * framework behind it, which needs COM initialised by the caller; a failed creation leaves the
 * result null.
 */
#include <windows.h>

#include "Hubkit.h"
#include "host/hubkit/hubkit_world.hpp"
#include "platform/com/com_ptr.hpp"
#include "tests/support/plugin_framework.hpp"

namespace zan::testing {

std::shared_ptr<host::ReferenceFramework> LoadedPluginFramework() {
    com::ComPtr<IHubkitWorld> hook;
    std::shared_ptr<host::ReferenceFramework> framework;
    if (SUCCEEDED(CoCreateInstance(CLSID_HostServices, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IHubkitWorld),
                                   reinterpret_cast<void**>(hook.Put()))))
        hook->GetFramework(&framework);
    return framework;
}

}  // namespace zan::testing
