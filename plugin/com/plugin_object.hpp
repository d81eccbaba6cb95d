// PluginObject, the COM class clsPlugin: the core plug-in object behind the
// framework's IPlug (called by the host through its vtable) and the default
// interface _clsPlugin, which carries 17 of the same routines under their own names.
#pragma once

#include "Zan.h"
#include "platform/com/com_object.hpp"
#include "plugin/clsPlugin.hpp"

namespace zan::com {

// Both interfaces work on the single core object plugin_, so a value put through one is read back
// through the other. The _clsPlugin members mostly call their IPlug counterparts, which keeps the
// behaviour in one place: a change to SetHost also changes IPlug_SetHost. The vtable layouts
// follow the interface declarations, so reordering the overrides here has no effect on callers,
// while a changed signature stops the build through override.
class PluginObject final : public ComObjectWithErrorInfo<DispatchImpl<_clsPlugin>, DispatchImpl<IPlug>> {
public:
    // For the class factory. Fails when the framework's objects cannot be made.
    static HRESULT Create(REFIID iid, void** out);

    // IPlug
    STDMETHODIMP NewWorldLoaded() override;
    // Takes the address of the caller's interface pointer, which must not be null.
    STDMETHODIMP SetHost(IDispatch** host) override;
    STDMETHODIMP get_PluginType(enumPluginType* result) override;
    STDMETHODIMP Undo() override;
    STDMETHODIMP Redo() override;
    STDMETHODIMP SelectedEntityChanged() override;
    STDMETHODIMP ViewPortClick(short* Index) override;
    // The five arguments come by reference and are required, also where the answer does not depend
    // on them. The answer is a VARIANT_BOOL, in which true is -1 and not 1.
    STDMETHODIMP ViewPortMouseUp(short* Index, short* Button, short* Shift, float* X, float* Y,
                                 VARIANT_BOOL* result) override;
    STDMETHODIMP ViewPortMouseDown(short* Index, short* Button, short* Shift, float* X, float* Y,
                                   VARIANT_BOOL* result) override;
    STDMETHODIMP ViewPortMouseMove(short* Index, short* Button, short* Shift, float* X, float* Y,
                                   VARIANT_BOOL* result) override;
    STDMETHODIMP ViewPortPaint(short Index, LONG DC) override;
    // By the COM rules the returned string belongs to the caller, who frees it with SysFreeString.
    STDMETHODIMP get_Caption(BSTR* result) override;
    STDMETHODIMP get_ViewMenuEntry(BSTR* result) override;
    STDMETHODIMP get_PluginActive(VARIANT_BOOL* result) override;
    STDMETHODIMP SetRootGroup(LONG Grp) override;
    STDMETHODIMP get_CompatibleVantorVersion(enumVantorVersion* result) override;
    STDMETHODIMP get_MyPluginIndex(LONG* result) override;
    STDMETHODIMP put_MyPluginIndex(LONG vNewValue) override;
    STDMETHODIMP SetApplicationLCID(LONG LCID) override;
    STDMETHODIMP KeyPress(short KeyCode, short Shift) override;
    STDMETHODIMP get_CanImport(VARIANT_BOOL* result) override;
    STDMETHODIMP get_CanExport(VARIANT_BOOL* result) override;
    STDMETHODIMP Import(LONG* result) override;
    STDMETHODIMP Export(LONG* result) override;
    // Null in result means there is no toolbar, so a caller has to test the pointer as well as the
    // HRESULT. A pointer that is not null carries a reference for the caller to release.
    STDMETHODIMP GetToolbarObject(IDispatch** result) override;
    STDMETHODIMP ResetToolbar() override;
    STDMETHODIMP SaveToolbar() override;
    STDMETHODIMP RestoreToolbar() override;
    STDMETHODIMP get_CoolbarIndex(LONG* result) override;
    STDMETHODIMP put_CoolbarIndex(LONG RHS) override;
    STDMETHODIMP get_CoolbarBandIndex(LONG* result) override;
    STDMETHODIMP put_CoolbarBandIndex(LONG RHS) override;
    STDMETHODIMP get_ToolbarPluginRank(LONG* result) override;
    STDMETHODIMP put_ToolbarPluginRank(LONG RHS) override;
    STDMETHODIMP SetPlugParent(IDispatch** PlugParent) override;
    STDMETHODIMP ResetPlugParent() override;

    // _clsPlugin: the same routines.
    STDMETHODIMP IPlug_SetHost(IDispatch** host) override { return SetHost(host); }
    // The inline forwarders run the IPlug override whole, with its checks of the result pointer,
    // so Member sees IPlug for these calls too. A check added to the override covers both
    // interfaces.
    STDMETHODIMP get_IPlug_PluginType(enumPluginType* result) override { return get_PluginType(result); }
    // Defined in the source file and not forwarded, because this one and IPlug_Redo name
    // _clsPlugin to Member.
    STDMETHODIMP IPlug_Undo() override;
    STDMETHODIMP IPlug_Redo() override;
    STDMETHODIMP IPlug_ViewPortClick(short* Index) override { return ViewPortClick(Index); }
    STDMETHODIMP IPlug_ViewPortMouseUp(short* Index, short* Button, short* Shift, float* X, float* Y,
                                       VARIANT_BOOL* result) override {
        return ViewPortMouseUp(Index, Button, Shift, X, Y, result);
    }
    STDMETHODIMP IPlug_ViewPortMouseDown(short* Index, short* Button, short* Shift, float* X, float* Y,
                                         VARIANT_BOOL* result) override {
        return ViewPortMouseDown(Index, Button, Shift, X, Y, result);
    }
    STDMETHODIMP IPlug_ViewPortMouseMove(short* Index, short* Button, short* Shift, float* X, float* Y,
                                         VARIANT_BOOL* result) override {
        return ViewPortMouseMove(Index, Button, Shift, X, Y, result);
    }
    STDMETHODIMP IPlug_ViewPortPaint(short Index, LONG DC) override { return ViewPortPaint(Index, DC); }
    STDMETHODIMP get_IPlug_Caption(BSTR* result) override { return get_Caption(result); }
    STDMETHODIMP get_IPlug_PluginActive(VARIANT_BOOL* result) override { return get_PluginActive(result); }
    STDMETHODIMP IPlug_SetRootGroup(LONG Grp) override { return SetRootGroup(Grp); }
    STDMETHODIMP get_IPlug_CompatibleVantorVersion(enumVantorVersion* result) override {
        return get_CompatibleVantorVersion(result);
    }
    STDMETHODIMP get_IPlug_MyPluginIndex(LONG* result) override { return get_MyPluginIndex(result); }
    // Stores into the same core object as put_MyPluginIndex, so either getter returns the new
    // value afterwards.
    STDMETHODIMP put_IPlug_MyPluginIndex(LONG vNewValue) override { return put_MyPluginIndex(vNewValue); }
    STDMETHODIMP IPlug_SetPlugParent(IDispatch** PlugParent) override { return SetPlugParent(PlugParent); }
    STDMETHODIMP IPlug_ResetPlugParent() override { return ResetPlugParent(); }

private:
    // Held by value: the core object is made with the COM object and destroyed with it, and needs
    // no null check in the methods.
    clsPlugin plugin_;
};

}  // namespace zan::com
