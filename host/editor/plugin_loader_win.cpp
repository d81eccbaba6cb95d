// The editor's loading of the plug-in on Windows: both DLLs come from the
// registry (the editor registers nothing), Hubkit.dll gets the editor's world
// before the plug-in makes its first framework object.
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "Hubkit.h"
#include "host/editor/com_plugin_client_win.hpp"
#include "host/editor/plugin_client.hpp"
#include "host/hubkit/hubkit_world.hpp"

namespace host {

namespace {

using zan::com::ComPtr;

[[noreturn]] void CannotLoad(const char* what, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    throw std::runtime_error(std::string("cannot create ") + what + " (" + code +
                             "); register Hubkit.dll and Zan.dll with regsvr32");
}

void ShareWorld(const std::shared_ptr<World>& world) {
    ComPtr<IHubkitWorld> hook;
    HRESULT hr = CoCreateInstance(CLSID_HostServices, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IHubkitWorld),
                                  reinterpret_cast<void**>(hook.Put()));
    if (FAILED(hr)) CannotLoad("Hubkit.HostServices", hr);
    hr = hook->UseWorld(&world);
    if (FAILED(hr)) CannotLoad("Hubkit's world", hr);
}

ComPtr<IPlug> CreatePlugin() {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(L"Zan.clsPlugin", &clsid);
    if (FAILED(hr)) CannotLoad("Zan.clsPlugin", hr);
    ComPtr<IPlug> plugin;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPlug, reinterpret_cast<void**>(plugin.Put()));
    if (FAILED(hr)) CannotLoad("Zan.clsPlugin", hr);
    return plugin;
}

}  // namespace

std::unique_ptr<PluginClient> LoadPlugin(const std::shared_ptr<World>& world) {
    auto apartment = std::make_unique<ComApartment>();
    ShareWorld(world);
    auto plugin = CreatePlugin();
    return CreateComPluginClient(std::move(apartment), std::move(plugin));
}

}  // namespace host
