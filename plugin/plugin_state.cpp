#include "plugin/plugin_state.hpp"

#include "errors/error_record.hpp"
#include "platform/message_box.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/framework.hpp"

namespace zan {

ApartmentContext::ApartmentContext() = default;
ApartmentContext::~ApartmentContext() = default;

ApartmentContext& Apartment() {
    // An object rather than an owning pointer: in the MinGW builds, deleting
    // the context through a thread_local pointer at the end of a thread made
    // with CreateThread crashed.
    thread_local ApartmentContext apartment;
    return apartment;
}

PluginState& State() { return Apartment().State; }

HostServices& Services() {
    auto& state = State();
    if (!state.Services) state.Services = CreateHostServicesObject();
    return *state.Services;
}

UndoStack& UndoHistory() {
    auto& state = State();
    if (!state.UndoHistory) RaiseRuntimeError(rt::ObjectNotSet);
    return *state.UndoHistory;
}

void ResetApartmentState() {
    auto& context = Apartment();
    context.Form.reset();
    context.State = PluginState{};
}

void ShowInformationBox(const std::string& text) {
    platform::ShowMessageBox({text, State().ApplicationTitle, kInformationBoxStyle});
}

}  // namespace zan
