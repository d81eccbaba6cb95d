// The members that only answer or store, before and after the host attaches.
#include <gtest/gtest.h>

#include <thread>

#include "errors/error_record.hpp"
#include "plugin/clsPlugin.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/installed_host.hpp"

namespace zan {
namespace {

using testing::InstalledHost;
using testing::UnitSquare;

// What the host reads to place the plug-in: attaching gives the caption and
// the menu entry, and leaves the kind of plug-in it is as it was.
TEST(PluginMembers, AttachingGivesTheCaptionAndMenuEntryAndChangesNoOtherAnswer) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    // Captures the plug-in by reference, so calling it again after attaching reads the answers
    // anew and both sets compare as whole tuples.
    const auto kind = [&plugin] {
        return std::make_tuple(plugin.IPlug_PluginType(), plugin.IPlug_CompatibleVantorVersion(),
                               plugin.IPlug_PluginActive(), plugin.IPlug_CanImport(), plugin.IPlug_CanExport());
    };
    const auto before = kind();
    EXPECT_EQ(before, std::make_tuple(2, 0, false, false, false));
    EXPECT_EQ(plugin.IPlug_Caption(), "");
    EXPECT_EQ(plugin.IPlug_ViewMenuEntry(), "");
    plugin.IPlug_SetHost(std::make_shared<Object>());
    EXPECT_EQ(kind(), before);
    EXPECT_EQ(plugin.IPlug_Caption(), "Meshpatch");
    EXPECT_EQ(plugin.IPlug_ViewMenuEntry(), "Meshpatch");
}

// The arguments are named variables, so a member that took them by reference and wrote to one
// would show in the last comparison. 1.5 and -2.5 are exact in a float, so comparing for equality
// is sound.
TEST(PluginMembers, MouseMembersAnswerFalseAndLeaveTheirArguments) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    std::int16_t index = 3, button = 1, shift = 2;
    float x = 1.5f, y = -2.5f;
    EXPECT_FALSE(plugin.IPlug_ViewPortMouseUp(index, button, shift, x, y));
    EXPECT_FALSE(plugin.IPlug_ViewPortMouseDown(index, button, shift, x, y));
    EXPECT_FALSE(plugin.IPlug_ViewPortMouseMove(index, button, shift, x, y));
    EXPECT_EQ(std::tie(index, button, shift, x, y), std::make_tuple(3, 1, 2, 1.5f, -2.5f));
}

// The toolbar's place is each object's own; the plug-in's index and the root
// group belong to the apartment, whichever object set them.
TEST(PluginMembers, ToolbarPlaceIsPerObjectWhileIndexAndRootGroupAreShared) {
    InstalledHost host(UnitSquare());
    clsPlugin first;
    first.IPlug_CoolbarIndex(4);
    first.IPlug_CoolbarBandIndex(5);
    first.IPlug_ToolbarPluginRank(6);
    first.IPlug_MyPluginIndex(12);
    first.IPlug_SetRootGroup(34);
    // Created after the setters have run: the shared index 12 and root group 34 must outlast
    // another object's creation, while 4, 5 and 6 must not carry over to it.
    clsPlugin second;
    const auto place = [](const clsPlugin& plugin) {
        return std::make_tuple(plugin.IPlug_CoolbarIndex(), plugin.IPlug_CoolbarBandIndex(),
                               plugin.IPlug_ToolbarPluginRank());
    };
    EXPECT_EQ(place(first), std::make_tuple(4, 5, 6));
    EXPECT_EQ(place(second), std::make_tuple(0, 0, 0));
    EXPECT_EQ(second.IPlug_MyPluginIndex(), 12);
    EXPECT_EQ(State().RootGroup, 34);
}

TEST(PluginState, EachApartmentThreadHasItsOwnSet) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    plugin.IPlug_MyPluginIndex(12);
    // Filled on the other thread and read only after join(), so it needs no lock.
    PluginState seenByAnotherThread;
    std::thread([&] {
        const ApartmentLease apartment;
        seenByAnotherThread = State();
        // Written after the copy was taken, so the copy still shows the starting 0. If the threads
        // shared one set, this 99 would replace the 12 checked last.
        State().PluginIndex = 99;
    }).join();
    EXPECT_EQ(seenByAnotherThread.PluginIndex, 0);
    EXPECT_EQ(seenByAnotherThread.Services, nullptr);
    EXPECT_EQ(seenByAnotherThread.UndoHistory, nullptr);
    EXPECT_EQ(plugin.IPlug_MyPluginIndex(), 12);
}

TEST(PluginLifetime, CreationReplacesServicesAndUndoStackAndDestructionClearsServices) {
    InstalledHost host(UnitSquare());
    // Held by pointer so that it can be destroyed while the second object is still alive.
    auto first = std::make_unique<clsPlugin>();
    const auto firstStack = State().UndoHistory;
    const auto firstServices = State().Services;
    clsPlugin second;
    EXPECT_NE(State().UndoHistory, firstStack);
    EXPECT_NE(State().Services, firstServices);
    // Destroying the older object clears the services even though the second still lives, because
    // they belong to the thread's state and not to one object. The undo stack stays.
    first.reset();
    EXPECT_EQ(State().Services, nullptr);
    EXPECT_NE(State().UndoHistory, nullptr);
    // The next use makes fresh services again.
    Services().NotifyWorldChanged();
    EXPECT_NE(State().Services, nullptr);
}

TEST(PluginLifetime, CreationFailsWhenTheFrameworkCannotMakeServices) {
    InstalledHost host(UnitSquare());
    // Must come before the plug-in is created, since it is the constructor that asks for the
    // services. The 1 picks the next call of that operation.
    host.World().Calls().FailOn("CreateHostServices", 1);
    EXPECT_THROW(std::make_unique<clsPlugin>(), ZanError);
}

}  // namespace
}  // namespace zan
