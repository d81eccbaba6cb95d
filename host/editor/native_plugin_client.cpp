/*
 * Calls a plug-in object that lives inside the client, with no COM between them. Toolbar calls go
 * through one accessor that fetches the toolbar on first use. Undo and redo turn the plug-in's own
 * error into the failure a COM caller would get.
 */
#include "host/editor/plugin_client.hpp"
#include "platform/os.hpp"
#include "plugin/clsPlugin.hpp"

namespace host {

using namespace zan;

namespace {

class NativePluginClient final : public PluginClient {
public:
    ~NativePluginClient() override {
        // The platform holds the address of sink_, so it is withdrawn before that member is
        // destroyed; a client that never watched leaves the platform's sink alone.
        if (sink_) platform::SetMessageBoxSink(nullptr);
    }
    void WatchMessageBoxes(MessageBoxWatcher watcher) override {
        sink_ = [watcher = std::move(watcher)](const platform::MessageBoxRequest& box) {
            watcher({box.caption, box.text, box.style});
        };
        platform::SetMessageBoxSink(&sink_);
    }
    void SetHost(const ObjectRef& host) override { plugin_.IPlug_SetHost(host); }
    std::string Caption() override { return plugin_.IPlug_Caption(); }
    std::string ViewMenuEntry() override { return plugin_.IPlug_ViewMenuEntry(); }
    void PlaceToolbar() override { toolbar_ = plugin_.IPlug_GetToolbarObject(); }
    std::string ButtonToolTip() override { return Placed().Buttons().Item(1).ToolTipText; }
    void ClickButton() override { Placed().Click(1); }
    void RaiseButtonClick(const std::string& key) override {
        // The button is made only for this event, so the key need not belong to a button of the
        // toolbar.
        ToolbarButton button{key, {}, 0};
        Placed().RaiseButtonClick(button);
    }
    void SetPluginIndex(std::int32_t index) override { plugin_.IPlug_MyPluginIndex(index); }
    void SetRootGroup(EntityHandle group) override { plugin_.IPlug_SetRootGroup(group); }
    void SetApplicationLCID(std::int32_t lcid) override { plugin_.IPlug_SetApplicationLCID(lcid); }
    void Undo() override {
        Call([this] { plugin_.IPlug_Undo(); });
    }
    void Redo() override {
        Call([this] { plugin_.IPlug_Redo(); });
    }

private:
    Toolbar& Placed() {
        // A null toolbar is asked for again on each use, and only a second null is an error.
        if (!toolbar_) PlaceToolbar();
        if (!toolbar_) throw std::runtime_error("the plug-in handed out no toolbar");
        return *toolbar_;
    }

    // What a COM caller would see: the HRESULT of the error, and its record.
    template <class Body>
    static void Call(Body&& body) {
        try {
            body();
        } catch (const ZanError& e) {
            // Only ZanError is translated; other exceptions pass through unchanged.
            throw PluginCallFailed(HResultFromErrorNumber(e.Record().Number), e.Record());
        }
    }

    platform::MessageBoxSink sink_;
    clsPlugin plugin_;
    std::shared_ptr<Toolbar> toolbar_;
};

}  // namespace

std::unique_ptr<PluginClient> CreateNativePluginClient() { return std::make_unique<NativePluginClient>(); }

}  // namespace host
