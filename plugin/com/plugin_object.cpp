/*
 * Carries the host's calls on the plug-in's COM interfaces to the core object plugin_ and hands
 * its answers back. Most methods wrap the core call in a lambda for Member, which also takes the
 * result pointer when there is a value to return. The plain setters call the core directly and
 * return S_OK, and notifications that need no work here answer through Nothing. GetToolbarObject
 * differs from the other getters: it hands out a second COM object, made from the core's toolbar.
 */
#include "plugin/com/plugin_object.hpp"

#include "errors/mdlErrHandler.hpp"
#include "platform/com/object_ref.hpp"
#include "platform/com/members.hpp"
#include "plugin/com/toolbar_control.hpp"
#include "plugin/plugin_state.hpp"

namespace zan::com {

namespace {

// The shared answer of the members that do no work: success, with none of the arguments looked at.
HRESULT Nothing() noexcept { return S_OK; }

}  // namespace

HRESULT PluginObject::Create(REFIID iid, void** out) { return CreateObject<PluginObject, _clsPlugin>(iid, out); }

STDMETHODIMP PluginObject::NewWorldLoaded() { return Nothing(); }

// The host comes by reference, as a pointer to the caller's variable. Required runs inside the
// lambda, so a missing pointer takes the same way out through Member as a failure in the core.
STDMETHODIMP PluginObject::SetHost(IDispatch** host) {
    return Member<IPlug>([&] { plugin_.IPlug_SetHost(ImportObject(Required(host))); });
}

STDMETHODIMP PluginObject::get_PluginType(enumPluginType* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_PluginType(); });
}

STDMETHODIMP PluginObject::Undo() {
    return Member<IPlug>([&] { plugin_.IPlug_Undo(); });
}
STDMETHODIMP PluginObject::Redo() {
    return Member<IPlug>([&] { plugin_.IPlug_Redo(); });
}
// Not a forwarder to Undo, unlike most _clsPlugin members: the core routine is the same, but
// Member is given _clsPlugin instead of IPlug. IPlug_Redo follows the same pattern.
STDMETHODIMP PluginObject::IPlug_Undo() {
    return Member<_clsPlugin>([&] { plugin_.IPlug_Undo(); });
}
STDMETHODIMP PluginObject::IPlug_Redo() {
    return Member<_clsPlugin>([&] { plugin_.IPlug_Redo(); });
}

STDMETHODIMP PluginObject::SelectedEntityChanged() { return Nothing(); }

// The pointer is not dereferenced, so even a null one gets S_OK.
STDMETHODIMP PluginObject::ViewPortClick(short*) { return Nothing(); }

// The mouse notifications answer False and leave their arguments as they are.
template <class Notification>
HRESULT MouseNotification(Notification notify, short* Index, short* Button, short* Shift, float* X, float* Y,
                          VARIANT_BOOL* result) noexcept {
    // All five pointers pass through Required before notify is entered, so the core routine never
    // starts with only some of its arguments. C++ leaves the order of these checks open; nothing
    // may depend on which missing pointer is found first.
    return Member<IPlug>(
        result, [&] { return notify(Required(Index), Required(Button), Required(Shift), Required(X), Required(Y)); });
}

STDMETHODIMP PluginObject::ViewPortMouseUp(short* Index, short* Button, short* Shift, float* X, float* Y,
                                           VARIANT_BOOL* result) {
    // The lambda takes its arguments as auto&, so the core routine is called with the host's own
    // variables and not with copies.
    return MouseNotification([this](auto&... a) { return plugin_.IPlug_ViewPortMouseUp(a...); }, Index, Button, Shift,
                             X, Y, result);
}
STDMETHODIMP PluginObject::ViewPortMouseDown(short* Index, short* Button, short* Shift, float* X, float* Y,
                                             VARIANT_BOOL* result) {
    return MouseNotification([this](auto&... a) { return plugin_.IPlug_ViewPortMouseDown(a...); }, Index, Button, Shift,
                             X, Y, result);
}
STDMETHODIMP PluginObject::ViewPortMouseMove(short* Index, short* Button, short* Shift, float* X, float* Y,
                                             VARIANT_BOOL* result) {
    return MouseNotification([this](auto&... a) { return plugin_.IPlug_ViewPortMouseMove(a...); }, Index, Button, Shift,
                             X, Y, result);
}

STDMETHODIMP PluginObject::ViewPortPaint(short, LONG) { return Nothing(); }

STDMETHODIMP PluginObject::get_Caption(BSTR* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_Caption(); });
}
STDMETHODIMP PluginObject::get_ViewMenuEntry(BSTR* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_ViewMenuEntry(); });
}
STDMETHODIMP PluginObject::get_PluginActive(VARIANT_BOOL* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_PluginActive(); });
}
STDMETHODIMP PluginObject::SetRootGroup(LONG Grp) {
    plugin_.IPlug_SetRootGroup(Grp);
    return S_OK;
}
STDMETHODIMP PluginObject::get_CompatibleVantorVersion(enumVantorVersion* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CompatibleVantorVersion(); });
}
STDMETHODIMP PluginObject::get_MyPluginIndex(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_MyPluginIndex(); });
}
STDMETHODIMP PluginObject::put_MyPluginIndex(LONG vNewValue) {
    // The core overloads this name: with an argument it stores the value, without one it returns
    // it, as in the getter above. The coolbar and rank properties below work the same way.
    plugin_.IPlug_MyPluginIndex(vNewValue);
    return S_OK;
}
STDMETHODIMP PluginObject::SetApplicationLCID(LONG LCID) {
    plugin_.IPlug_SetApplicationLCID(LCID);
    return S_OK;
}
STDMETHODIMP PluginObject::KeyPress(short, short) { return Nothing(); }
STDMETHODIMP PluginObject::get_CanImport(VARIANT_BOOL* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CanImport(); });
}
STDMETHODIMP PluginObject::get_CanExport(VARIANT_BOOL* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CanExport(); });
}
// The number the core returns travels through result; the HRESULT speaks only for the call itself.
STDMETHODIMP PluginObject::Import(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_Import(); });
}
STDMETHODIMP PluginObject::Export(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_Export(); });
}

// The result pointer is not given to Member here, as it is in the other getters, because the slot
// is filled by hand inside the lambda.
STDMETHODIMP PluginObject::GetToolbarObject(IDispatch** result) {
    return Member<IPlug>([&] {
        // Checked outside TrapAndReport, so that a missing result pointer goes to Member and is
        // not reported as a failure of the toolbar routine.
        IDispatch*& toolbarSlot = Required(result);
        // Cleared before anything can fail: when the core has no toolbar or making the control
        // throws, the host reads null and not whatever its variable held before.
        toolbarSlot = nullptr;
        // Making the control's window belongs to the routine too: a failure
        // there is reported like one of the core's, and the host gets no toolbar.
        TrapAndReport(Services, "clsPlugin", "IPlug_GetToolbarObject", [&] {
            // Detach gives the reference up to the host, which has to release it. The slot is
            // assigned only once ToolbarDispatch has returned, so it holds either null or a
            // pointer the host owns.
            if (auto toolbar = plugin_.IPlug_GetToolbarObject()) toolbarSlot = ToolbarDispatch(toolbar).Detach();
        });
    });
}

STDMETHODIMP PluginObject::ResetToolbar() { return Nothing(); }
STDMETHODIMP PluginObject::SaveToolbar() { return Nothing(); }
STDMETHODIMP PluginObject::RestoreToolbar() { return Nothing(); }

STDMETHODIMP PluginObject::get_CoolbarIndex(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CoolbarIndex(); });
}
STDMETHODIMP PluginObject::put_CoolbarIndex(LONG RHS) {
    plugin_.IPlug_CoolbarIndex(RHS);
    return S_OK;
}
STDMETHODIMP PluginObject::get_CoolbarBandIndex(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CoolbarBandIndex(); });
}
STDMETHODIMP PluginObject::put_CoolbarBandIndex(LONG RHS) {
    plugin_.IPlug_CoolbarBandIndex(RHS);
    return S_OK;
}
STDMETHODIMP PluginObject::get_ToolbarPluginRank(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_ToolbarPluginRank(); });
}
STDMETHODIMP PluginObject::put_ToolbarPluginRank(LONG RHS) {
    plugin_.IPlug_ToolbarPluginRank(RHS);
    return S_OK;
}

// The reference passed is not kept.
STDMETHODIMP PluginObject::SetPlugParent(IDispatch**) { return Nothing(); }
// There is nothing to let go of, since SetPlugParent keeps no reference.
STDMETHODIMP PluginObject::ResetPlugParent() { return Nothing(); }

}  // namespace zan::com
