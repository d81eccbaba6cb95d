/*
 * Switches the plug-in to another language: a locale id becomes a base index in the state, the
 * locale texts are set after it, and a form that is loaded gets its button's tooltip anew.
 */
#include "plugin/plugin_locale.hpp"

#include "locale/Globals.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/plugin_state.hpp"

namespace zan {

void SetLangBaseIndxBasedOnLCID(std::int32_t lcid) {
    TrapAndReRaise(kGlobalsModule, "SetLangBaseIndxBasedOnLCID", [lcid] {
        // The index comes first: the tooltip set in the last step is looked up at this index plus
        // an offset.
        State().LangBaseIndx = LangBaseIndxForLCID(lcid);
        SetAllLocaleStrings(State(), ReportLocaleMessage);
        SetInterfaceAccordingToLocale();
    });
}

void SetInterfaceAccordingToLocale() {
    TrapAndReRaise(kGlobalsModule, "SetInterfaceAccordingToLocale", [] {
        if (FormDefaultInstance().IsLoaded) SetInterfaceAccordingToLocale_formTlbrMain();
    });
}

void SetInterfaceAccordingToLocale_formTlbrMain() {
    TrapAndReRaise(kGlobalsModule, "SetInterfaceAccordingToLocale_formTlbrMain", [] {
        auto& button = FormDefaultInstance().Toolbar1().Buttons().Item(1);
        button.ToolTipText = LoadLocaleString(State().LangBaseIndx + kTooltipOffset, State(), ReportLocaleMessage);
    });
}

void ReportLocaleMessage(const std::string& text) {
    std::int32_t kind = 1;
    Services().ReportMessage(text, kind);
}

}  // namespace zan
