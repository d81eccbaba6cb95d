// Undo and redo of conversions, and how their failures reach the host.
#include <gtest/gtest.h>

#include "host/editor/plugin_client.hpp"
#include "plugin/clsPlugin.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/myActionUndoRedo.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/installed_host.hpp"

namespace zan {
namespace {

using testing::InstalledHost;
using testing::UnitSquare;

// Each test converts through the toolbar button, then undoes or redoes through the plug-in, and
// judges the result by the world's groups, the trace of host calls or the error record.
class UndoRedo : public ::testing::Test {
protected:
    UndoRedo() {
        // Attaching comes before tracing is turned on, so its host calls stay out of the trace.
        // The root group is left unset; tests that need one set it themselves.
        plugin.IPlug_SetHost(std::make_shared<Object>());
        World().Calls().SetTracing(true);
    }

    // Relies on the click having added a group, which stands last in the world's list. If the
    // conversion were refused in an empty world, back() would have no element to return.
    EntityHandle Convert() {
        FormDefaultInstance().Toolbar1().Click(1);
        return World().GroupsInWorld().back();
    }
    host::World& World() { return host.World(); }
    // Matches by prefix because a trace entry carries its arguments, as in
    // "RemoveGroupFromWorld(7)". An operation whose name begins with the given text would match
    // too.
    std::vector<std::string> TraceOf(std::string_view operation) {
        std::vector<std::string> calls;
        for (const auto& call : World().Calls().Trace())
            if (call.starts_with(operation)) calls.push_back(call);
        return calls;
    }
    // Turns a ZanError into its record for comparing; other exceptions pass through. A call that
    // succeeds gives a default record, so an unexpected success shows up as a mismatch.
    static ErrorRecord FailureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const ZanError& e) {
            return e.Record();
        }
        return {};
    }

    // Declared before the plug-in so that it is built first and destroyed last: creating a plug-in
    // already needs the installed host's services.
    InstalledHost host{UnitSquare()};
    clsPlugin plugin;
};

TEST_F(UndoRedo, UndoRemovesTheGroupAndRedoRestoresItUnderTheRootGroup) {
    plugin.IPlug_SetRootGroup(World().RootGroup());
    const EntityHandle group = Convert();
    plugin.IPlug_Undo();
    EXPECT_TRUE(World().GroupsInWorld().empty());
    plugin.IPlug_Redo();
    EXPECT_EQ(World().GroupsInWorld(), std::vector<EntityHandle>{group});
    const auto id = std::to_string(group);
    EXPECT_EQ(TraceOf("RemoveGroupFromWorld"), std::vector<std::string>{"RemoveGroupFromWorld(" + id + ")"});
    EXPECT_EQ(TraceOf("RestoreGroupToWorld"),
              std::vector<std::string>{"RestoreGroupToWorld(" + id + ", " + std::to_string(World().RootGroup()) + ")"});
}

TEST_F(UndoRedo, RedoReadsTheRootGroupWhenItRuns) {
    const EntityHandle group = Convert();
    plugin.IPlug_Undo();
    plugin.IPlug_Redo();  // never set: 0
    // Puts the same action back on the redo side, so one action is redone twice, first with no
    // root group and then with one. The differing second argument shows that the action keeps no
    // earlier value.
    plugin.IPlug_Undo();
    plugin.IPlug_SetRootGroup(World().RootGroup());
    plugin.IPlug_Redo();
    const auto id = std::to_string(group);
    EXPECT_EQ(
        TraceOf("RestoreGroupToWorld"),
        (std::vector<std::string>{"RestoreGroupToWorld(" + id + ", 0)",
                                  "RestoreGroupToWorld(" + id + ", " + std::to_string(World().RootGroup()) + ")"}));
}

// Undo takes the newest first: from first and second, the world goes to first alone, then to none.
// Redo begins with the action undone last, so first returns before second.
TEST_F(UndoRedo, EachActionActsOnlyOnItsOwnGroup) {
    const EntityHandle first = Convert();
    const EntityHandle second = Convert();
    plugin.IPlug_Undo();
    EXPECT_EQ(World().GroupsInWorld(), std::vector<EntityHandle>{first});
    plugin.IPlug_Undo();
    EXPECT_TRUE(World().GroupsInWorld().empty());
    plugin.IPlug_Redo();
    EXPECT_EQ(World().GroupsInWorld(), std::vector<EntityHandle>{first});
    // Were both handles equal, the comparisons above could not tell the two groups apart.
    EXPECT_NE(first, second);
}

TEST_F(UndoRedo, ActionsMakeExactlyOneHostCallEach) {
    Convert();
    // Drops the conversion's own calls, so the counts below belong to the undo and redo alone.
    World().Calls().ResetCounts();
    plugin.IPlug_Undo();
    plugin.IPlug_Redo();
    EXPECT_EQ(World().Calls().Count("NotifyWorldChanged"), 0);
    EXPECT_EQ(World().Calls().Count("RegisterUndoStep"), 0);
    EXPECT_EQ(World().Calls().Count("RemoveGroupFromWorld"), 1);
    EXPECT_EQ(World().Calls().Count("RestoreGroupToWorld"), 1);
}

TEST_F(UndoRedo, NothingToUndoOrRedoFailsWithObjectNotSet) {
    // The source names only the plug-in's routine, with no host or action line above it, because
    // no action was reached.
    EXPECT_EQ(FailureOf([&] { plugin.IPlug_Undo(); }),
              (ErrorRecord{91, "Vantor Plugin - Meshpatch.clsPlugin.IPlug_Undo",
                           "Object variable or With block variable not set"}));
    EXPECT_EQ(FailureOf([&] { plugin.IPlug_Redo(); }).Source, "Vantor Plugin - Meshpatch.clsPlugin.IPlug_Redo");
}

TEST_F(UndoRedo, FailingRemovalCarriesBothRoutinesActionFirst) {
    const EntityHandle group = Convert();
    // The cast is needed because 0x80070057 exceeds the largest 32-bit signed value; it is stored
    // as -2147024809. Each routine then appends its line to the source, while number and
    // description arrive unchanged.
    World().Calls().FailOn("RemoveGroupFromWorld", 1,
                           {static_cast<std::int32_t>(0x80070057u), "Vantor", "no such group"});
    EXPECT_EQ(FailureOf([&] { plugin.IPlug_Undo(); }),
              (ErrorRecord{static_cast<std::int32_t>(0x80070057u),
                           "Vantor\r\nVantor Plugin - Meshpatch.myActionUndoRedo.ActionUndoRedo_Undo\r\n"
                           "Vantor Plugin - Meshpatch.clsPlugin.IPlug_Undo",
                           "no such group"}));
    // The removal failed in the host, so the group must still be in the world.
    EXPECT_EQ(World().GroupsInWorld(), std::vector<EntityHandle>{group});
}

TEST_F(UndoRedo, FailingRestoreCarriesBothRoutines) {
    Convert();
    plugin.IPlug_Undo();
    World().Calls().FailOn("RestoreGroupToWorld", 1);
    EXPECT_EQ(FailureOf([&] { plugin.IPlug_Redo(); }).Source,
              "Vantor\r\nVantor Plugin - Meshpatch.myActionUndoRedo.ActionUndoRedo_Redo\r\n"
              "Vantor Plugin - Meshpatch.clsPlugin.IPlug_Redo");
}

TEST_F(UndoRedo, NativeClientSeesTheErrorAsItsHResult) {
    // The editor's view of the same failure: HRESULT 0x800A005B for error 91.
    auto client = host::CreateNativePluginClient();
    client->SetHost(std::make_shared<Object>());
    try {
        client->Undo();
        FAIL() << "undo with nothing to undo succeeded";
    } catch (const host::PluginCallFailed& failure) {
        // The low word carries the error number: 0x5B is 91.
        EXPECT_EQ(static_cast<std::uint32_t>(failure.HResult()), 0x800A005Bu);
        EXPECT_EQ(failure.Error().Number, 91);
    }
    // The failure goes to the caller alone and must not be reported to the world as well.
    EXPECT_TRUE(World().Errors().empty());
}

// A stack that hands out something other than an undoable action.
class ForeignObjectStack final : public UndoStack {
public:
    void PushAction(std::shared_ptr<ActionUndoRedo>) override {}
    // Returns a real object and not null, so the undo gets past the check that gives error 91 and
    // fails on the object's type instead.
    ObjectRef GetUndoAction() override { return std::make_shared<Object>(); }
    ObjectRef GetRedoAction() override { return std::make_shared<Object>(); }
};

TEST_F(UndoRedo, AnObjectThatIsNoActionFailsWithTypeMismatch) {
    // Swapped in after the plug-in was created, which works because the undo looks up the stack in
    // the thread's state when it runs.
    State().UndoHistory = std::make_shared<ForeignObjectStack>();
    const auto failure = FailureOf([&] { plugin.IPlug_Undo(); });
    EXPECT_EQ(failure.Number, 13);
    EXPECT_EQ(failure.Source, "Vantor Plugin - Meshpatch.clsPlugin.IPlug_Undo");
}

}  // namespace
}  // namespace zan
