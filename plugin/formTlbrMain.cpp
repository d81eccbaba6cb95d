/*
 * Keeps one hidden form per apartment, builds its toolbar on the first load and carries a button
 * click through to the conversion. Asking for the toolbar loads the form, and Toolbar1_ButtonClick
 * traps what ConvertSelectedTrack throws. The result goes into the world and into the undo
 * history.
 */
#include "plugin/formTlbrMain.hpp"

#include "conversion/mdlMeshpatch.hpp"
#include "errors/mdlErrHandler.hpp"
#include "plugin/myActionUndoRedo.hpp"
#include "plugin/plugin_locale.hpp"
#include "plugin/plugin_state.hpp"

namespace zan {

namespace {

constexpr std::string_view kModule = "formTlbrMain";

}  // namespace

formTlbrMain& FormDefaultInstance() {
    auto& form = Apartment().Form;
    if (!form) form = std::make_unique<formTlbrMain>();
    return *form;
}

bool FormDefaultInstanceExists() { return Apartment().Form != nullptr; }

void DestroyFormDefaultInstance() { Apartment().Form.reset(); }

void formTlbrMain::CreateControls() {
    imageList_.Images = {"IDI_MESHPATCH"};
    toolbar_ = std::make_shared<Toolbar>();
    toolbar_->ImageListRef = &imageList_;
    toolbar_->Buttons().Add({kButtonKey, kButtonKey, 1});
    toolbar_->OnButtonClick([this](ToolbarButton& button) { Toolbar1_ButtonClick(button); });
}

void formTlbrMain::Load() {
    if (IsLoaded) return;
    // The controls outlive an unload, so that a host keeps a working toolbar.
    if (!toolbar_) CreateControls();
    Form_Load();
}

void formTlbrMain::Unload() {
    if (!IsLoaded) return;
    std::int16_t cancel = 0;
    Form_Unload(cancel);
}

Toolbar& formTlbrMain::Toolbar1() { return *Toolbar1Object(); }

// After an unload this loads the form again but returns the same toolbar.
std::shared_ptr<Toolbar> formTlbrMain::Toolbar1Object() {
    Load();
    return toolbar_;
}

void formTlbrMain::Form_Load() noexcept {
    TrapAndReport(Services, kModule, "Form_Load", [this] {
        // Set before the locale routine, so that a request for the toolbar from there finds the
        // form loaded and does not run Form_Load again.
        IsLoaded = true;
        SetInterfaceAccordingToLocale_formTlbrMain();
    });
}

void formTlbrMain::Form_Unload(std::int16_t& /*Cancel*/) noexcept { IsLoaded = false; }

void formTlbrMain::Toolbar1_ButtonClick(ToolbarButton& Button) noexcept {
    TrapAndReport(Services, kModule, "Toolbar1_ButtonClick", [this, &Button] {
        if (Button.Key == kButtonKey) ConvertSelectedTrack();
    });
}

// The world changes only after the selection is accepted and the conversion has returned; a
// refusal or an exception before that leaves no group and no undo step.
void formTlbrMain::ConvertSelectedTrack() {
    std::int32_t type = 0;
    EntityHandle entity = 0;
    Services().GetSelectedEntity(type, entity);
    if (type != kSelectionTrack) {
        ShowInformationBox("Please select a track first!");
        return;
    }
    if (Services().IsTrackCyclic(entity) == 0) {
        ShowInformationBox("Track must be cyclic");
        return;
    }
    const EntityHandle group = ConvertTrackToPolygons(Services(), entity, ShowInformationBox);
    Services().AddGroupToWorld(group, 0);
    Services().NotifyWorldChanged();
    auto action = std::make_shared<myActionUndoRedo>();
    action->SetAddedGrp(group);
    // The action goes on the plug-in's own history first, then the host is told of one step under
    // the plug-in's index.
    UndoHistory().PushAction(std::move(action));
    Services().RegisterUndoStep(State().PluginIndex);
}

}  // namespace zan
