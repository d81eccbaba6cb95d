// Every host call of a flow failing in turn. A flow is a plug-in call the
// editor makes (a click, SetHost, an undo...) after a healthy preparation. The
// sweep runs it once to learn its host calls, then once for each call k with
// that call failing as the host fails (its HRESULT, source and description),
// each run in a fresh session with the plug-in loaded as this platform's
// editor loads it: natively the object itself, on Windows Zan.dll over COM.
//
// Each run checks what the traps promise: the error reaches the host once,
// number and description kept, the host's source first in the trail and one
// line per trapping routine; the world holds nothing of a step that had not
// run and no half-made group; an action is on the undo stack only when its
// push succeeded, the editor's undo list hears of no step whose push failed;
// and the next click on the healed host converts as always.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/editor/plugin_client.hpp"
#include "host/framework/world.hpp"

namespace zan::testing {

// The editor's side of one sweep run: a world with a closed track that splits
// (the dart) and an open one, the plug-in loaded but not yet attached.
class SweepSession {
public:
    SweepSession();
    ~SweepSession();
    SweepSession(const SweepSession&) = delete;
    SweepSession& operator=(const SweepSession&) = delete;

    // What the editor does after loading: SetHost, caption, menu entry,
    // toolbar, index and root group.
    void Attach();
    void SelectDart() { world_->Select(host::kSelectionTrack, dart_); }
    // The user's click on the plug-in's button.
    void Click() { plugin_->ClickButton(); }

    host::World& World() { return *world_; }
    host::PluginClient& Plugin() { return *plugin_; }
    EntityHandle OpenTrack() const { return open_; }
    const std::vector<host::ShownMessageBox>& Boxes() const { return boxes_; }

private:
    std::shared_ptr<host::World> world_ = std::make_shared<host::World>();
    EntityHandle dart_ = 0;
    EntityHandle open_ = 0;
    std::shared_ptr<zan::Object> application_ = std::make_shared<zan::Object>();
    std::unique_ptr<host::PluginClient> plugin_;
    std::vector<host::ShownMessageBox> boxes_;
};

struct SweepResult {
    std::string flow;
    std::size_t calls = 0;     // K, the host calls of a healthy run
    std::size_t survived = 0;  // runs whose every check held
};

// The flows the editor can run: click, refusals, SetHost, SetApplicationLCID,
// GetToolbarObject (after SetHost and before), Undo and Redo.
std::vector<std::string> SweepFlowNames();

// The host calls of a healthy run of a flow, with their arguments, as the
// host traces them.
std::vector<std::string> TraceFlow(const std::string& name);

// Sweeps one flow by name; each broken check is also a test failure naming the flow and k.
SweepResult SweepFlow(const std::string& name);

}  // namespace zan::testing
