/*
 * Installs the reference framework over the world before the client, and the plug-in object in it,
 * is made.
 */
#include "host/editor/plugin_client.hpp"
#include "host/framework/reference_host.hpp"
#include "plugin/framework.hpp"

namespace host {

std::unique_ptr<PluginClient> LoadPlugin(const std::shared_ptr<World>& world) {
    zan::InstallFramework(std::make_shared<ReferenceFramework>(world));
    return CreateNativePluginClient();
}

}  // namespace host
