// The toolbar the host receives from GetToolbarObject: a control object with
// the button's key and tooltip, whose window the host re-parents, and a real
// mouse click on the button that runs the conversion command.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "Zan.h"
#include "ZanControls.h"
#include "platform/com/bstr.hpp"
#include "platform/com/com_ptr.hpp"
#include "plugin/com/plugin_object.hpp"
#include "plugin/formTlbrMain.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/message_box_capture.hpp"

namespace {

using zan::com::ComPtr;

// Late-bound property read, as a host without our headers does it.
VARIANT Property(IDispatch* object, const wchar_t* name, VARIANT* argument = nullptr) {
    // The name is looked up first and the call is then made by the id found. The returned VARIANT
    // belongs to the caller, who must clear it when it holds a string or an object.
    DISPID id = 0;
    auto* names = const_cast<LPOLESTR>(name);
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << "no member";
    DISPPARAMS params{argument, nullptr, argument ? 1u : 0u, 0};
    VARIANT result;
    VariantInit(&result);
    // Both flags are passed, so a member answers whether the object implements it as a property or
    // as a method, as can be the case for Item.
    EXPECT_EQ(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &params,
                             &result, nullptr, nullptr),
              S_OK);
    return result;
}

// Ten rounds with a pause of 5 ms give messages posted while earlier ones are handled, or shortly
// after, a chance to run too. It must run on the thread that made the windows, because a queue
// belongs to its thread.
void PumpMessages() {
    MSG message;
    for (int round = 0; round < 10; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

class ToolbarControl : public ::testing::Test {
protected:
    void SetUp() override {
        // S_FALSE, for a thread that is already initialized, counts as success as well, and it too
        // has to be matched by the CoUninitialize in TearDown.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(zan::com::PluginObject::Create(IID_IPlug, reinterpret_cast<void**>(plugin.Put())), S_OK);
        // SetHost takes the address of an interface pointer, so "no host" is a valid address that
        // holds null.
        IDispatch* noHost = nullptr;
        ASSERT_EQ(plugin->SetHost(&noHost), S_OK);
        ASSERT_EQ(plugin->GetToolbarObject(toolbar.Put()), S_OK);
        ASSERT_TRUE(toolbar);
        hostWindow = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                     nullptr, nullptr);
        ASSERT_NE(hostWindow, nullptr);
    }
    void TearDown() override {
        // Both references go before CoUninitialize. Left to the fixture's destructor, they would
        // be released after the apartment had ended.
        toolbar.Reset();
        plugin.Reset();
        DestroyWindow(hostWindow);
        zan::DestroyFormDefaultInstance();
        CoUninitialize();
    }

    HWND ControlWindow() {
        VARIANT handle = Property(toolbar.Get(), L"hWnd");
        // The handle arrives as a 32-bit integer. Windows handles have 32 significant bits even in
        // a 64-bit process, and the cast through LONG_PTR extends the sign to pointer width.
        return reinterpret_cast<HWND>(static_cast<LONG_PTR>(V_I4(&handle)));
    }

    // The host places the control in its window and clicks the button's middle.
    void ClickButtonInHostWindow() {
        HWND control = ControlWindow();
        SetParent(control, hostWindow);
        // The control's window is a container; the common toolbar that handles the mouse is its
        // direct child.
        HWND bar = FindWindowExW(control, nullptr, TOOLBARCLASSNAMEW, nullptr);
        ASSERT_NE(bar, nullptr);
        RECT button{};
        // The rectangle of the button at index 0 is in the toolbar's client coordinates, the same
        // ones a mouse message carries, so its middle needs no conversion. Edges at 0 and 24 would
        // give 12.
        ASSERT_TRUE(SendMessageW(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button)));
        const LPARAM middle = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        // Press and release are both queued before any is handled; the click takes effect in
        // PumpMessages. The toolbar reports its command on the release, so both are needed.
        PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        PostMessageW(bar, WM_LBUTTONUP, 0, middle);
        PumpMessages();
    }

    // Built with the fixture, the host is there before SetUp makes the plug-in, and as the first
    // member it is destroyed last.
    zan::testing::InstalledHost host{zan::testing::UnitSquare()};
    ComPtr<IPlug> plugin;
    ComPtr<IDispatch> toolbar;
    HWND hostWindow = nullptr;
};

TEST_F(ToolbarControl, ExposesItsWindowAndTheOneButtonWithKeyAndTooltip) {
    EXPECT_TRUE(IsWindow(ControlWindow()));
    VARIANT buttons = Property(toolbar.Get(), L"Buttons");
    ASSERT_EQ(V_VT(&buttons), VT_DISPATCH);
    VARIANT count = Property(V_DISPATCH(&buttons), L"Count");
    EXPECT_EQ(V_I4(&count), 1);
    VARIANT first;
    V_VT(&first) = VT_I4;
    // Items are counted from 1, so this is the sole button.
    V_I4(&first) = 1;
    VARIANT button = Property(V_DISPATCH(&buttons), L"Item", &first);
    ASSERT_EQ(V_VT(&button), VT_DISPATCH);
    VARIANT key = Property(V_DISPATCH(&button), L"Key");
    VARIANT tip = Property(V_DISPATCH(&button), L"ToolTipText");
    EXPECT_EQ(zan::com::FromBstr(V_BSTR(&key)), "Meshpatch");
    EXPECT_EQ(zan::com::FromBstr(V_BSTR(&tip)), "Meshpatch");
    // These four hold strings or objects; the count is a plain integer and owns nothing.
    for (VARIANT* v : {&key, &tip, &button, &buttons}) VariantClear(v);

    ComPtr<IDispatch> again;
    ASSERT_EQ(plugin->GetToolbarObject(again.Put()), S_OK);
    // `toolbar` still holds its reference, so an equal address means the same object and not a new
    // one in reused memory.
    EXPECT_EQ(again.Get(), toolbar.Get()) << "one control for the form's toolbar";
}

TEST_F(ToolbarControl, ClickInTheHostsWindowConvertsTheSelectedTrack) {
    ClickButtonInHostWindow();
    EXPECT_EQ(host.World().GroupsInWorld().size(), 1u);
}

TEST_F(ToolbarControl, ClickWithoutATrackShowsTheRefusal) {
    // The capture has to exist before the click, which would otherwise open a real message box and
    // wait for a user.
    zan::testing::MessageBoxCapture boxes;
    // SetUp leaves a selection that converts, as the test above relies on, so it is cleared here
    // before the click.
    host.World().Select(host::kSelectionNone, 0);
    ClickButtonInHostWindow();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Please select a track first!");
    EXPECT_EQ(boxes.Boxes()[0].style, 64u);
    EXPECT_TRUE(host.World().GroupsInWorld().empty());
}

}  // namespace
