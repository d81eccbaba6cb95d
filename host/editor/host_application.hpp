// The editor around the plug-in: it loads the plug-in, attaches it, asks for
// its caption, menu entry and toolbar, places the toolbar, tells it its index
// and the root group, and keeps its own undo list of the plug-in's steps.
#pragma once

#include <cstddef>
#include <memory>

#include "host/editor/plugin_client.hpp"
#include "host/framework/world.hpp"

namespace host {

// The object the editor hands the plug-in as its host.
class ApplicationObject : public zan::Object {};

class HostApplication {
public:
    explicit HostApplication(std::shared_ptr<World> world, std::int32_t pluginIndex = 0);

    World& GetWorld() { return *world_; }
    PluginClient& Plugin() { return *plugin_; }

    // The user's undo and redo: the plug-in's call, and the step moves between
    // the editor's undo and redo sides when it succeeds. A failed call throws
    // PluginCallFailed and leaves the sides as they are.
    void Undo();
    void Redo();
    std::size_t UndoCount();
    std::size_t RedoCount();

private:
    void TakeNewSteps();

    std::shared_ptr<World> world_;
    std::shared_ptr<ApplicationObject> application_ = std::make_shared<ApplicationObject>();
    std::unique_ptr<PluginClient> plugin_;
    std::size_t stepsSeen_ = 0;
    std::size_t undoCount_ = 0;
    std::size_t redoCount_ = 0;
};

}  // namespace host
