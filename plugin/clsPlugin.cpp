/*
 * Answers the host's plugin calls by working on the state behind State(), into which the
 * constructor puts a services object and an undo history. IPlug_SetHost then connects the host,
 * picks the language and loads the default form, whose toolbar IPlug_GetToolbarObject hands out.
 * Undo and redo fetch an action from the history and run it. The plain getters and setters read or
 * write one field of that state.
 */
#include "plugin/clsPlugin.hpp"

#include "errors/mdlErrHandler.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/framework.hpp"
#include "plugin/plugin_locale.hpp"
#include "plugin/plugin_state.hpp"

namespace zan {

namespace {

constexpr std::string_view kModule = "clsPlugin";

// The action a step concerns, as its undoable interface; a missing action is
// error 91, an object of another kind error 13.
std::shared_ptr<ActionUndoRedo> AsAction(ObjectRef object) {
    if (!object) RaiseRuntimeError(rt::ObjectNotSet);
    auto action = std::dynamic_pointer_cast<ActionUndoRedo>(std::move(object));
    if (!action) RaiseRuntimeError(rt::TypeMismatch);
    return action;
}

}  // namespace

clsPlugin::clsPlugin() {
    auto& state = State();
    state.Services = CreateHostServicesObject();
    state.UndoHistory = CreateUndoStackObject();
}

// Through its own hold: the end of the host's last reference may come on another thread.
clsPlugin::~clsPlugin() { apartment_.Context().State.Services.reset(); }

void clsPlugin::IPlug_SetHost(const ObjectRef& host) noexcept {
    TrapAndReport(Services, kModule, "IPlug_SetHost", [&host] {
        State().HostObject = host;
        // The services get the host before they are asked for its LCID, and the language is set
        // from that before the form loads.
        Services().AttachHost(host);
        const std::int32_t lcid = Services().GetApplicationLCID();
        SetLangBaseIndxBasedOnLCID(lcid);
        FormDefaultInstance().Load();
    });
}

void clsPlugin::IPlug_Undo() {
    // The pointer from AsAction holds the action until Undo returns, even if the history lets go
    // of it meanwhile.
    TrapAndReRaise(kModule, "IPlug_Undo", [] { AsAction(UndoHistory().GetUndoAction())->Undo(); });
}

void clsPlugin::IPlug_Redo() {
    TrapAndReRaise(kModule, "IPlug_Redo", [] { AsAction(UndoHistory().GetRedoAction())->Redo(); });
}

std::string clsPlugin::IPlug_Caption() const { return State().Caption; }

std::string clsPlugin::IPlug_ViewMenuEntry() const { return State().ViewMenuEntry; }

bool clsPlugin::IPlug_PluginActive() const noexcept { return State().PluginActive; }

void clsPlugin::IPlug_SetRootGroup(EntityHandle Grp) noexcept { State().RootGroup = Grp; }

std::int32_t clsPlugin::IPlug_MyPluginIndex() const noexcept { return State().PluginIndex; }

void clsPlugin::IPlug_MyPluginIndex(std::int32_t vNewValue) noexcept { State().PluginIndex = vNewValue; }

void clsPlugin::IPlug_SetApplicationLCID(std::int32_t LCID) noexcept {
    TrapAndReport(Services, kModule, "IPlug_SetApplicationLCID", [LCID] { SetLangBaseIndxBasedOnLCID(LCID); });
}

std::shared_ptr<Toolbar> clsPlugin::IPlug_GetToolbarObject() noexcept {
    // Declared outside the lambda, so a failure before the assignment leaves it empty and the
    // caller gets null.
    std::shared_ptr<Toolbar> toolbar;
    TrapAndReport(Services, kModule, "IPlug_GetToolbarObject",
                  [&toolbar] { toolbar = HoldingApartment(FormDefaultInstance().Toolbar1Object()); });
    return toolbar;
}

}  // namespace zan
