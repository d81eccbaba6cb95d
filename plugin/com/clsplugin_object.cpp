/*
 * Answers the host's COM calls for the plug-in by passing them to the core object plugin_. Calls
 * that can fail or return a value run inside Member, which turns exceptions into HRESULTs and
 * writes the result. Setters that the core declares noexcept are called directly and answer S_OK,
 * and notifications with no effect here go to Nothing. The toolbar request has a second layer,
 * which reports a failure to the host through Services.
 */
#include "plugin/com/clsplugin_object.hpp"

#include "errors/mdlErrHandler.hpp"
#include "platform/com/object_ref.hpp"
#include "platform/com/members.hpp"
#include "plugin/com/toolbar_control.hpp"
#include "plugin/plugin_state.hpp"

namespace zan::com {

namespace {

// Shared answer for notifications that succeed without touching plugin_ or their arguments.
HRESULT Nothing() noexcept { return S_OK; }

}  // namespace

HRESULT clsPluginObject::Create(REFIID iid, void** out) { return CreateObject<clsPluginObject, _clsPlugin>(iid, out); }

STDMETHODIMP clsPluginObject::NewWorldLoaded() { return Nothing(); }

STDMETHODIMP clsPluginObject::SetHost(IDispatch** host) {
    // Required and ImportObject run inside the lambda, so an error from either is turned into an
    // HRESULT by Member before the core's host is changed.
    return Member<IPlug>([&] { plugin_.IPlug_SetHost(ImportObject(Required(host))); });
}

STDMETHODIMP clsPluginObject::get_PluginType(enumPluginType* result) {
    // The core answers the plain integer 2, which is converted to the interface's enum on the way
    // out.
    return Member<IPlug>(result, [&] { return plugin_.IPlug_PluginType(); });
}

STDMETHODIMP clsPluginObject::Undo() {
    return Member<IPlug>([&] { plugin_.IPlug_Undo(); });
}
STDMETHODIMP clsPluginObject::Redo() {
    return Member<IPlug>([&] { plugin_.IPlug_Redo(); });
}
STDMETHODIMP clsPluginObject::IPlug_Undo() {
    // Same core call as Undo above, but reached through the class's own interface; the template
    // argument therefore names _clsPlugin, not IPlug.
    return Member<_clsPlugin>([&] { plugin_.IPlug_Undo(); });
}
STDMETHODIMP clsPluginObject::IPlug_Redo() {
    return Member<_clsPlugin>([&] { plugin_.IPlug_Redo(); });
}

STDMETHODIMP clsPluginObject::SelectedEntityChanged() { return Nothing(); }

STDMETHODIMP clsPluginObject::ViewPortClick(short*) { return Nothing(); }

// The mouse notifications answer False and leave their arguments as they are.
template <class Notification>
HRESULT MouseNotification(Notification notify, short* Index, short* Button, short* Shift, float* X, float* Y,
                          VARIANT_BOOL* result) noexcept {
    // The five pointers are turned into references before notify runs, even though the handlers
    // ignore the values. The order in which C++ evaluates these arguments is not fixed, so do not
    // rely on which missing pointer is found first.
    return Member<IPlug>(
        result, [&] { return notify(Required(Index), Required(Button), Required(Shift), Required(X), Required(Y)); });
}

STDMETHODIMP clsPluginObject::ViewPortMouseUp(short* Index, short* Button, short* Shift, float* X, float* Y,
                                              VARIANT_BOOL* result) {
    // The generic lambda takes its arguments by reference because the core handler has non-const
    // reference parameters; taking them by value would cut the link to the host's variables.
    return MouseNotification([this](auto&... a) { return plugin_.IPlug_ViewPortMouseUp(a...); }, Index, Button, Shift,
                             X, Y, result);
}
STDMETHODIMP clsPluginObject::ViewPortMouseDown(short* Index, short* Button, short* Shift, float* X, float* Y,
                                                VARIANT_BOOL* result) {
    return MouseNotification([this](auto&... a) { return plugin_.IPlug_ViewPortMouseDown(a...); }, Index, Button, Shift,
                             X, Y, result);
}
STDMETHODIMP clsPluginObject::ViewPortMouseMove(short* Index, short* Button, short* Shift, float* X, float* Y,
                                                VARIANT_BOOL* result) {
    return MouseNotification([this](auto&... a) { return plugin_.IPlug_ViewPortMouseMove(a...); }, Index, Button, Shift,
                             X, Y, result);
}

STDMETHODIMP clsPluginObject::ViewPortPaint(short, LONG) { return Nothing(); }

STDMETHODIMP clsPluginObject::get_Caption(BSTR* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_Caption(); });
}
STDMETHODIMP clsPluginObject::get_ViewMenuEntry(BSTR* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_ViewMenuEntry(); });
}
STDMETHODIMP clsPluginObject::get_PluginActive(VARIANT_BOOL* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_PluginActive(); });
}
STDMETHODIMP clsPluginObject::SetRootGroup(LONG Grp) {
    // No Member is needed, since the core setter is noexcept. If it ever becomes able to throw,
    // this call and the other direct setters need the wrapper, or an exception would leave through
    // the COM boundary.
    plugin_.IPlug_SetRootGroup(Grp);
    return S_OK;
}
STDMETHODIMP clsPluginObject::get_CompatibleVantorVersion(enumVantorVersion* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CompatibleVantorVersion(); });
}
STDMETHODIMP clsPluginObject::get_MyPluginIndex(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_MyPluginIndex(); });
}
STDMETHODIMP clsPluginObject::put_MyPluginIndex(LONG vNewValue) {
    plugin_.IPlug_MyPluginIndex(vNewValue);
    return S_OK;
}
STDMETHODIMP clsPluginObject::SetApplicationLCID(LONG LCID) {
    plugin_.IPlug_SetApplicationLCID(LCID);
    return S_OK;
}
STDMETHODIMP clsPluginObject::KeyPress(short, short) { return Nothing(); }
STDMETHODIMP clsPluginObject::get_CanImport(VARIANT_BOOL* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CanImport(); });
}
STDMETHODIMP clsPluginObject::get_CanExport(VARIANT_BOOL* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CanExport(); });
}
STDMETHODIMP clsPluginObject::Import(LONG* result) {
    // Matches get_CanImport, which answers false: the core does no work and the result is 0.
    // Export behaves the same way.
    return Member<IPlug>(result, [&] { return plugin_.IPlug_Import(); });
}
STDMETHODIMP clsPluginObject::Export(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_Export(); });
}

STDMETHODIMP clsPluginObject::GetToolbarObject(IDispatch** result) {
    return Member<IPlug>([&] {
        // Taken outside TrapAndReport, so a bad out pointer is an error of this call itself and is
        // not reported as a toolbar failure.
        IDispatch*& toolbarSlot = Required(result);
        // Cleared before work that can fail, so the host finds null rather than an old value if no
        // toolbar comes back.
        toolbarSlot = nullptr;
        // Making the control's window belongs to the routine too: a failure
        // there is reported like one of the core's, and the host gets no toolbar.
        TrapAndReport(Services, "clsPlugin", "IPlug_GetToolbarObject", [&] {
            // A null toolbar from the core leaves the slot null. Detach gives the reference to the
            // host, which must release it; the slot is assigned last, so a throw in
            // ToolbarDispatch leaves it null too.
            if (auto toolbar = plugin_.IPlug_GetToolbarObject()) toolbarSlot = ToolbarDispatch(toolbar).Detach();
        });
    });
}

STDMETHODIMP clsPluginObject::ResetToolbar() { return Nothing(); }
STDMETHODIMP clsPluginObject::SaveToolbar() { return Nothing(); }
STDMETHODIMP clsPluginObject::RestoreToolbar() { return Nothing(); }

STDMETHODIMP clsPluginObject::get_CoolbarIndex(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CoolbarIndex(); });
}
STDMETHODIMP clsPluginObject::put_CoolbarIndex(LONG RHS) {
    // Stored without a range test: after a put of -1 the getter answers -1. The band index and the
    // rank below work the same way.
    plugin_.IPlug_CoolbarIndex(RHS);
    return S_OK;
}
STDMETHODIMP clsPluginObject::get_CoolbarBandIndex(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_CoolbarBandIndex(); });
}
STDMETHODIMP clsPluginObject::put_CoolbarBandIndex(LONG RHS) {
    plugin_.IPlug_CoolbarBandIndex(RHS);
    return S_OK;
}
STDMETHODIMP clsPluginObject::get_ToolbarPluginRank(LONG* result) {
    return Member<IPlug>(result, [&] { return plugin_.IPlug_ToolbarPluginRank(); });
}
STDMETHODIMP clsPluginObject::put_ToolbarPluginRank(LONG RHS) {
    plugin_.IPlug_ToolbarPluginRank(RHS);
    return S_OK;
}

// The reference passed is not kept.
STDMETHODIMP clsPluginObject::SetPlugParent(IDispatch**) { return Nothing(); }
STDMETHODIMP clsPluginObject::ResetPlugParent() { return Nothing(); }

}  // namespace zan::com
