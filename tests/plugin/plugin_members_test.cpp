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

TEST(PluginMembers, ConstantAnswersHoldBeforeAndAfterAttaching) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    for (int attached = 0; attached < 2; ++attached) {
        SCOPED_TRACE(attached ? "after SetHost" : "before SetHost");
        EXPECT_EQ(plugin.IPlug_PluginType(), 2);
        EXPECT_EQ(plugin.IPlug_CompatibleVantorVersion(), 0);
        EXPECT_FALSE(plugin.IPlug_PluginActive());
        EXPECT_FALSE(plugin.IPlug_CanImport());
        EXPECT_FALSE(plugin.IPlug_CanExport());
        EXPECT_EQ(plugin.IPlug_Import(), 0);
        EXPECT_EQ(plugin.IPlug_Export(), 0);
        plugin.IPlug_SetHost(std::make_shared<Object>());
    }
}

TEST(PluginMembers, CaptionAndMenuEntryAreEmptyUntilTheHostAttaches) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    EXPECT_EQ(plugin.IPlug_Caption(), "");
    EXPECT_EQ(plugin.IPlug_ViewMenuEntry(), "");
    plugin.IPlug_SetHost(std::make_shared<Object>());
    EXPECT_EQ(plugin.IPlug_Caption(), "Meshpatch");
    EXPECT_EQ(plugin.IPlug_ViewMenuEntry(), "Meshpatch");
}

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

TEST(PluginMembers, ToolbarValuesAreStoredPerObject) {
    InstalledHost host(UnitSquare());
    clsPlugin first;
    EXPECT_EQ(
        std::make_tuple(first.IPlug_CoolbarIndex(), first.IPlug_CoolbarBandIndex(), first.IPlug_ToolbarPluginRank()),
        std::make_tuple(0, 0, 0));
    first.IPlug_CoolbarIndex(4);
    first.IPlug_CoolbarBandIndex(5);
    first.IPlug_ToolbarPluginRank(6);
    first.IPlug_CoolbarIndex(7);
    clsPlugin second;
    EXPECT_EQ(
        std::make_tuple(first.IPlug_CoolbarIndex(), first.IPlug_CoolbarBandIndex(), first.IPlug_ToolbarPluginRank()),
        std::make_tuple(7, 5, 6));
    EXPECT_EQ(
        std::make_tuple(second.IPlug_CoolbarIndex(), second.IPlug_CoolbarBandIndex(), second.IPlug_ToolbarPluginRank()),
        std::make_tuple(0, 0, 0));
}

TEST(PluginMembers, PluginIndexAndRootGroupAreSharedThroughTheApartment) {
    InstalledHost host(UnitSquare());
    clsPlugin first;
    first.IPlug_MyPluginIndex(12);
    first.IPlug_SetRootGroup(34);
    clsPlugin second;
    EXPECT_EQ(second.IPlug_MyPluginIndex(), 12);
    EXPECT_EQ(State().RootGroup, 34);
}

TEST(PluginState, EachApartmentThreadHasItsOwnSet) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    plugin.IPlug_MyPluginIndex(12);
    PluginState seenByAnotherThread;
    std::thread([&] {
        const ApartmentLease apartment;
        seenByAnotherThread = State();
        State().PluginIndex = 99;
    }).join();
    EXPECT_EQ(seenByAnotherThread.PluginIndex, 0);
    EXPECT_EQ(seenByAnotherThread.Services, nullptr);
    EXPECT_EQ(seenByAnotherThread.UndoHistory, nullptr);
    EXPECT_EQ(plugin.IPlug_MyPluginIndex(), 12);
}

TEST(PluginLifetime, CreationReplacesServicesAndUndoStackAndDestructionClearsServices) {
    InstalledHost host(UnitSquare());
    auto first = std::make_unique<clsPlugin>();
    const auto firstStack = State().UndoHistory;
    const auto firstServices = State().Services;
    clsPlugin second;
    EXPECT_NE(State().UndoHistory, firstStack);
    EXPECT_NE(State().Services, firstServices);
    first.reset();
    EXPECT_EQ(State().Services, nullptr);
    EXPECT_NE(State().UndoHistory, nullptr);
    // The next use makes fresh services again.
    Services().NotifyWorldChanged();
    EXPECT_NE(State().Services, nullptr);
}

TEST(PluginLifetime, CreationFailsWhenTheFrameworkCannotMakeServices) {
    InstalledHost host(UnitSquare());
    host.World().Calls().FailOn("CreateHostServices", 1);
    EXPECT_THROW(std::make_unique<clsPlugin>(), ZanError);
}

}  // namespace
}  // namespace zan
