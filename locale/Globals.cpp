#include "locale/Globals.hpp"

#include "errors/mdlErrHandler.hpp"
#include "platform/string_resources.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/plugin_state.hpp"

namespace zan {

namespace {

constexpr std::string_view kModule = "Globals";

// These routines trap, extend the trail, and raise again after their trap.
template <class Body>
void TrapExtendAndRaise(std::string_view routine, Body&& body) {
    ErrorRecord kept;
    try {
        body();
        return;
    } catch (...) {
        kept = CaughtError();
        kept.Source = BuildErrorSource(kept.Source, kModule, routine);
    }
    throw ZanError(std::move(kept));
}

}  // namespace

void SetLangBaseIndxBasedOnLCID(std::int32_t lcid) {
    TrapExtendAndRaise("SetLangBaseIndxBasedOnLCID", [lcid] {
        State().LangBaseIndx = lcid == kGermanLcidAsWritten ? 200 : 100;
        SetAllLocaleStrings();
        SetInterfaceAccordingToLocale();
    });
}

void SetAllLocaleStrings() {
    TrapExtendAndRaise("SetAllLocaleStrings", [] {
        auto& state = State();
        state.Caption = LoadLocaleString(state.LangBaseIndx + kCaptionOffset);
        state.ViewMenuEntry = LoadLocaleString(state.LangBaseIndx + kViewMenuEntryOffset);
        state.ApplicationTitle = state.Caption;
    });
}

void SetInterfaceAccordingToLocale() {
    TrapExtendAndRaise("SetInterfaceAccordingToLocale", [] {
        if (FormDefaultInstance().IsLoaded == True) SetInterfaceAccordingToLocale_formTlbrMain();
    });
}

void SetInterfaceAccordingToLocale_formTlbrMain() {
    TrapAndReRaise(kModule, "SetInterfaceAccordingToLocale_formTlbrMain", [] {
        auto& button = FormDefaultInstance().Toolbar1().Buttons().Item(1);
        button.ToolTipText = LoadLocaleString(State().LangBaseIndx + kTooltipOffset);
    });
}

std::string LoadLocaleString(std::int32_t id) {
    if (auto text = platform::LoadStringResource(id)) return *std::move(text);
    const std::string description = "Resource with identifier '" + std::to_string(id) + "' not found";
    std::int32_t kind = 1;
    Services().ReportMessage(State().ViewMenuEntry + ": Error while loading LocaleStringResource: " + description,
                             kind);
    return {};
}

}  // namespace zan
