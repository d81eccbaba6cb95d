// Zan.dll as the editor has it on Windows: created from the registry, called
// through IPlug's vtable, its failures read from the HRESULT and IErrorInfo,
// its toolbar clicked and its message boxes caught in the editor's window.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Hubkit.h"
#include "host/editor/com_plugin_client_win.hpp"
#include "host/editor/host_application.hpp"
#include "platform/com/com_ptr.hpp"
#include "tests/windows/com/zan_module.hpp"

namespace {

using zan::com::ComPtr;

// Exercises the registered plug-in twice over: directly through IPlug, and through the host's
// editor with a world behind it. The first fixture looks at raw HRESULTs and error objects, the
// second at what the editor makes of them and at the groups that end up in the world. Both depend
// on the order of their members, since the apartment or the world has to exist before whatever
// uses it.
constexpr HRESULT kObjectNotSet = static_cast<HRESULT>(0x800A005Bu);  // error 91
constexpr char kObjectNotSetText[] = "Object variable or With block variable not set";

// One line of the trail that an error's source collects, naming a routine the error passed
// through.
std::string TrailLine(const std::string& routine) { return "Vantor Plugin - Meshpatch." + routine; }

// Goes through the registry by ProgID, as a client without the DLL's path does. A failure gives an
// empty pointer, so the tests check it before use.
ComPtr<IPlug> CreatePlugin() {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(L"Zan.clsPlugin", &clsid), S_OK) << "Zan.dll is not registered";
    ComPtr<IPlug> plugin;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPlug, reinterpret_cast<void**>(plugin.Put())),
              S_OK);
    return plugin;
}

class PluginThroughItsVtable : public ::testing::Test {
protected:
    // Declared before plugin_, so the apartment is entered before the plug-in is created and left
    // only after it is released.
    host::ComApartment apartment_;
    ComPtr<IPlug> plugin_ = CreatePlugin();
};

TEST_F(PluginThroughItsVtable, UndoAndRedoOfNothingFailWithError91ItsTextAndTheirTrail) {
    struct Case {
        HRESULT (STDMETHODCALLTYPE IPlug::*member)();
        const char* routine;
    };
    ASSERT_TRUE(plugin_);
    for (const Case& c : {Case{&IPlug::Undo, "clsPlugin.IPlug_Undo"}, Case{&IPlug::Redo, "clsPlugin.IPlug_Redo"}}) {
        SCOPED_TRACE(c.routine);
        // Empties the thread's error slot, so that the error information found below can only come
        // from this call.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ((plugin_.Get()->*c.member)(), kObjectNotSet);

        const auto support = plugin_.As<ISupportErrorInfo>();
        ASSERT_TRUE(support);
        // A client may rely on the thread's error object only if the callee vouches for the
        // interface, so this answer matters as much as the object itself.
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPlug), S_OK);
        const auto info = zan::testing::TakeErrorInfo();
        ASSERT_TRUE(info) << "no error information";
        EXPECT_EQ(info->Source, TrailLine(c.routine));
        EXPECT_EQ(info->Description, kObjectNotSetText);
        EXPECT_TRUE(IsEqualGUID(info->Guid, IID_IPlug));
    }
}

TEST_F(PluginThroughItsVtable, ASecondPluginInTheApartmentIsCreatedAndSharesItsState) {
    ASSERT_TRUE(plugin_);
    ASSERT_EQ(plugin_->put_MyPluginIndex(42), S_OK);
    const ComPtr<IPlug> second = CreatePlugin();
    ASSERT_TRUE(second);
    LONG index = 0;
    // Written through the first object and read through the second: 42 can only arrive if both use
    // the same state, as index starts at 0.
    EXPECT_EQ(second->get_MyPluginIndex(&index), S_OK);
    EXPECT_EQ(index, 42);
}

// meshpatch's editor over a world with one closed track, the plug-in loaded
// as LoadPlugin does it on Windows.
class EditorOverZan : public ::testing::Test {
protected:
    EditorOverZan() { world_->Select(host::kSelectionTrack, track_); }

    std::size_t GroupsInWorld() const { return world_->GroupsInWorld().size(); }

    // The order of the three members counts: track_ is added to world_, and editor_ is built over
    // the same world. The constructor body then selects the track.
    std::shared_ptr<host::World> world_ = std::make_shared<host::World>();
    host::EntityHandle track_ = world_->AddTrack("Square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    host::HostApplication editor_{world_};
};

TEST_F(EditorOverZan, AHostFailureInTheActionsUndoCrossesBothCallsWithItsNumberAndTheTrail) {
    editor_.Plugin().ClickButton();
    ASSERT_EQ(GroupsInWorld(), 1u);
    // Set only after the click has succeeded, so there is a group whose removal can fail.
    world_->Calls().FailOn("RemoveGroupFromWorld", 1, {kObjectNotSet, "Vantor", kObjectNotSetText});

    try {
        editor_.Undo();
        FAIL() << "the undo succeeded";
    } catch (const host::PluginCallFailed& failure) {
        EXPECT_EQ(failure.HResult(), kObjectNotSet);
        EXPECT_EQ(failure.Error().Number, 91);
        // The source grows from the inside out: first the host that failed, then the action's
        // Undo, then the plug-in's Undo that called it, separated by CRLF.
        EXPECT_EQ(failure.Error().Source, "Vantor\r\n" + TrailLine("myActionUndoRedo.ActionUndoRedo_Undo") + "\r\n" +
                                              TrailLine("clsPlugin.IPlug_Undo"));
        EXPECT_EQ(failure.Error().Description, kObjectNotSetText);
    }
    // A failed undo takes nothing away. The group stays in the world and the step stays on the
    // editor's count.
    EXPECT_EQ(GroupsInWorld(), 1u);
    EXPECT_EQ(editor_.UndoCount(), 1u);
}

TEST_F(EditorOverZan, TheRealMessageBoxIsCaughtWithCaptionTextAndStyleAndClosed) {
    std::vector<host::ShownMessageBox> boxes;
    editor_.Plugin().WatchMessageBoxes([&boxes](const host::ShownMessageBox& box) { boxes.push_back(box); });
    // Without a selection a click has no track to convert, which is what brings up the message.
    world_->ClearSelection();

    editor_.Plugin().ClickButton();
    // A message box is modal, so the second click can happen only if the first box was closed.
    editor_.Plugin().ClickButton();

    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.Caption, "Meshpatch");
        EXPECT_EQ(box.Text, "Please select a track first!");
        EXPECT_EQ(box.Style, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
    }
    EXPECT_EQ(GroupsInWorld(), 0u);
}

TEST_F(EditorOverZan, AClickCarryingAnotherKeyConvertsNothingAndLeavesTheButtonAsItWas) {
    // Differs from the real key in its first letter alone, so the comparison has to respect case.
    editor_.Plugin().RaiseButtonClick("meshpatch");
    EXPECT_EQ(GroupsInWorld(), 0u);

    editor_.Plugin().RaiseButtonClick("Meshpatch");
    EXPECT_EQ(GroupsInWorld(), 1u);
    editor_.Plugin().ClickButton();
    EXPECT_EQ(GroupsInWorld(), 2u);
    EXPECT_EQ(editor_.Plugin().ButtonToolTip(), "Meshpatch");
}

}  // namespace
