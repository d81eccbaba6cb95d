#include "plugin/plugin_state.hpp"

#include "errors/error_record.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/framework.hpp"
#include "platform/message_box.hpp"

namespace zan {

namespace {
thread_local PluginState state;
}

PluginState& State() { return state; }

HostServices& Services() {
    if (!state.Services) state.Services = CreateHostServicesObject();
    return *state.Services;
}

UndoStack& UndoHistory() {
    if (!state.UndoHistory) RaiseRuntimeError(rt::ObjectNotSet);
    return *state.UndoHistory;
}

void ResetApartmentState() {
    DestroyFormDefaultInstance();
    state = PluginState{};
}

void ShowInformationBox(const std::string& text) {
    platform::ShowMessageBox({text, state.ApplicationTitle, kInformationBoxStyle});
}

}  // namespace zan
