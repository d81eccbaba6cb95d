#include <windows.h>

#include <stdexcept>
#include <utility>

#include "Hubkit.h"
#include "host/editor/com_plugin_client_win.hpp"
#include "host/hubkit/hubkit_world.hpp"
#include "platform/com/com_ptr.hpp"
#include "tests/support/framework_faces.hpp"

namespace zan::testing {

namespace {

constexpr std::pair<const char*, HubkitFace> kFaces[] = {{"through the vtable", HubkitFace::Dual},
                                                         {"by Invoke", HubkitFace::DispatchOnly}};

// Hubkit.dll's hook, made in the calling thread's apartment; null without one.
com::ComPtr<IHubkitWorld> HubkitHook() {
    com::ComPtr<IHubkitWorld> hook;
    CoCreateInstance(CLSID_HostServices, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IHubkitWorld),
                     reinterpret_cast<void**>(hook.Put()));
    return hook;
}

}  // namespace

std::vector<std::string> FrameworkFaces() {
    std::vector<std::string> names;
    for (const auto& [name, face] : kFaces) names.emplace_back(name);
    return names;
}

// Hubkit.dll keeps a face other than its own loaded, so the face outlives
// this apartment and reaches the sessions that come after it.
void ShowFramework(const std::string& face) {
    for (const auto& [name, shown] : kFaces) {
        if (face != name) continue;
        const host::ComApartment apartment;
        const auto hook = HubkitHook();
        if (!hook || FAILED(hook->ShowAs(shown))) throw std::runtime_error("Hubkit.dll shows no face " + face);
        return;
    }
    throw std::invalid_argument("no framework face " + face);
}

std::shared_ptr<host::ReferenceFramework> LoadedPluginFramework() {
    std::shared_ptr<host::ReferenceFramework> framework;
    if (const auto hook = HubkitHook()) hook->GetFramework(&framework);
    return framework;
}

}  // namespace zan::testing
