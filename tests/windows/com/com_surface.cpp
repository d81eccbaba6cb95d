/*
 * Reaches the plug-in's objects as a COM client would and looks up what its actions left in the
 * host. A SharedWorld has to exist first, because it hands Hubkit.dll the world that framework
 * objects made later work on. From a plug-in, ToolbarOf gives the control, ClickToolbar sends it a
 * button press, and LatestAction then searches the shared framework's undo stacks for the result.
 * Late-bound reads go through LateGet, which resolves the name with DispidOf; ObjectResult turns
 * its VARIANT into an owned pointer.
 */
#include "tests/windows/com/com_surface.hpp"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <stdexcept>

#include "host/hubkit/hubkit_world.hpp"
#include "platform/com/object_ref.hpp"
#include "platform/os_win.hpp"

namespace zan::testing {

using com::ComPtr;

SharedWorld::SharedWorld() {
    World->Select(host::kSelectionTrack, World->AddTrack("Square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true));
    ComPtr<IHubkitWorld> hook;
    // The || chain fixes the order: the hook is used only once its creation succeeded, and the
    // framework is fetched only after the world was accepted.
    if (FAILED(CoCreateInstance(CLSID_HostServices, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IHubkitWorld),
                                reinterpret_cast<void**>(hook.Put()))) ||
        FAILED(hook->UseWorld(&World)) || FAILED(hook->GetFramework(&Framework)))
        throw std::runtime_error("Hubkit.dll takes no world");
}

ComPtr<IDispatch> ToolbarOf(IPlug* plugin) {
    ComPtr<IDispatch> toolbar;
    EXPECT_EQ(plugin->GetToolbarObject(toolbar.Put()), S_OK);
    EXPECT_TRUE(toolbar) << "no toolbar";
    return toolbar;
}

void ClickToolbar(IDispatch* toolbar) {
    VARIANT handle = LateGet(toolbar, L"hWnd");
    const auto control = reinterpret_cast<HWND>(static_cast<LONG_PTR>(V_I4(&handle)));
    HWND bar = FindWindowExW(control, nullptr, TOOLBARCLASSNAMEW, nullptr);
    ASSERT_NE(bar, nullptr);
    // SendMessageW returns only after the control has handled the press, so a caller can look for
    // the pushed action right away.
    SendMessageW(control, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(bar));
}

DISPID DispidOf(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name);
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id), S_OK)
        << "no member " << platform::Utf16ToUtf8(name);
    return id;
}

VARIANT LateGet(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args) {
    // Invoke expects the arguments last first and they are passed on as given, so a caller with
    // several must list them in reverse.
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = object->Invoke(DispidOf(object, name), IID_NULL, LOCALE_USER_DEFAULT,
                                      DISPATCH_PROPERTYGET | DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    EXPECT_EQ(hr, S_OK);
    return result;
}

namespace {

ComPtr<IDispatch> ObjectResult(VARIANT value) {
    // The reference held by the VARIANT passes to the ComPtr, so the VARIANT must not be cleared
    // afterwards.
    auto object = ComPtr<IDispatch>::Adopt(V_VT(&value) == VT_DISPATCH ? V_DISPATCH(&value) : nullptr);
    EXPECT_TRUE(object) << "not an object";
    return object;
}

}  // namespace

ComPtr<IDispatch> ButtonsOf(IDispatch* toolbar) { return ObjectResult(LateGet(toolbar, L"Buttons")); }

ComPtr<IDispatch> FirstButtonOf(IDispatch* toolbar) {
    VARIANT first;
    V_VT(&first) = VT_I4;
    V_I4(&first) = 1;
    return ObjectResult(LateGet(ButtonsOf(toolbar).Get(), L"Item", {first}));
}

ComPtr<::ActionUndoRedo> LatestAction(const SharedWorld& world) {
    const auto& stacks = world.Framework->UndoStacks();
    if (stacks.empty() || stacks.back()->UndoSide().empty()) return {};
    const auto* pushed = dynamic_cast<const com::DispatchObject*>(stacks.back()->UndoSide().back().get());
    if (!pushed) return {};
    return ComPtr<IDispatch>(pushed->Dispatch()).As<::ActionUndoRedo>();
}

}  // namespace zan::testing
