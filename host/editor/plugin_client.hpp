// What the editor sees of a loaded plug-in: the plug-in interface's calls that
// a host application makes. Natively the plug-in object is called directly; on
// Windows through COM. Both report a failed call the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "contract/host_services.hpp"
#include "errors/error_record.hpp"

namespace host {

class World;

// A plug-in call that returned failure: its HRESULT and the error it carried.
class PluginCallFailed : public std::runtime_error {
public:
    PluginCallFailed(std::int32_t hresult, zan::ErrorRecord error)
        : std::runtime_error(error.Description), hresult_(hresult), error_(std::move(error)) {}
    std::int32_t HResult() const { return hresult_; }
    const zan::ErrorRecord& Error() const { return error_; }

private:
    std::int32_t hresult_;
    zan::ErrorRecord error_;
};

// A message box the plug-in showed: what the user read before closing it.
struct ShownMessageBox {
    std::string Caption;
    std::string Text;
    unsigned Style = 0;
};
using MessageBoxWatcher = std::function<void(const ShownMessageBox&)>;

class PluginClient {
public:
    virtual ~PluginClient() = default;

    // The plug-in's message boxes go to `watcher`, closed at once, instead of
    // waiting for a user.
    virtual void WatchMessageBoxes(MessageBoxWatcher watcher) = 0;

    virtual void SetHost(const zan::ObjectRef& host) = 0;
    virtual std::string Caption() = 0;
    virtual std::string ViewMenuEntry() = 0;
    // Asks for the toolbar and places it in the host's window.
    virtual void PlaceToolbar() = 0;
    virtual std::string ButtonToolTip() = 0;
    // A user's click on the plug-in's button.
    virtual void ClickButton() = 0;
    // A click event carrying a button with this key.
    virtual void RaiseButtonClick(const std::string& key) = 0;
    virtual void SetPluginIndex(std::int32_t index) = 0;
    virtual void SetRootGroup(zan::EntityHandle group) = 0;
    virtual void SetApplicationLCID(std::int32_t lcid) = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

// The plug-in object of this process, called directly.
std::unique_ptr<PluginClient> CreateNativePluginClient();

// The plug-in as this platform's editor loads it, with the reference host's
// framework over `world`: natively the object above, on Windows Zan.dll
// through COM with the framework stand-in (plugin_loader_native.cpp,
// plugin_loader_win.cpp).
std::unique_ptr<PluginClient> LoadPlugin(const std::shared_ptr<World>& world);

}  // namespace host
