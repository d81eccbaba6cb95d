// The button: refusals, one conversion as one undoable step, and failures on the way.
#include <gtest/gtest.h>

#include "plugin/clsPlugin.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/message_box_capture.hpp"
#include "tests/support/outlines.hpp"

namespace zan {
namespace {

using testing::InstalledHost;
using testing::UnitSquare;

// Drives the toolbar button from click to result on an attached plug-in. A click reads the
// selection, refuses anything but a cyclic track with a message box, and otherwise builds a group,
// adds it to the world, notifies the host, pushes an action and registers an undo step, in that
// order. The tests observe each stage through the reference world, the undo stack and the captured
// boxes, and make single host operations fail to show how far a click got. The fixture attaches
// the plug-in first, as the locale choice also supplies the title of the boxes.
class ConversionCommand : public ::testing::Test {
protected:
    ConversionCommand() { plugin.IPlug_SetHost(std::make_shared<Object>()); }

    // Buttons count from 1, and Toolbar1() loads the form if it is not loaded.
    void Click() { FormDefaultInstance().Toolbar1().Click(1); }
    host::World& World() { return host.World(); }
    // The cast is to a reference, so a history of another type throws std::bad_cast instead of
    // giving a null pointer.
    const host::ReferenceUndoStack& Stack() { return dynamic_cast<host::ReferenceUndoStack&>(*State().UndoHistory); }
    std::vector<std::string> GroupNamesInWorld() {
        std::vector<std::string> names;
        for (EntityHandle group : World().GroupsInWorld()) names.push_back(World().GetGroup(group).Name);
        return names;
    }

    // Members are built in this order and destroyed in reverse, so the host exists before the
    // plug-in and outlives it.
    InstalledHost host{UnitSquare()};
    clsPlugin plugin;
    testing::MessageBoxCapture boxes;
};

TEST_F(ConversionCommand, ClosedTrackBecomesOneGroupOneActionOneUndoStep) {
    plugin.IPlug_MyPluginIndex(5);
    Click();
    EXPECT_EQ(GroupNamesInWorld(), std::vector<std::string>{"Loop_2_Pols"});
    // A square gives 4 - 2 = 2 triangles, the number in the group's name, but the group holds 2 *
    // (4 - 2) = 4 polygons.
    EXPECT_EQ(World().GetGroup(World().GroupsInWorld()[0]).Polygons.size(), 4u);
    EXPECT_EQ(World().WorldChanges(), 1);
    EXPECT_EQ(Stack().UndoSide().size(), 1u);
    EXPECT_EQ(World().UndoSteps(), std::vector<std::int32_t>{5});
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(World().Errors().empty());
}

TEST_F(ConversionCommand, UndoStepCarriesIndexZeroWhenTheHostNeverSetOne) {
    Click();
    EXPECT_EQ(World().UndoSteps(), std::vector<std::int32_t>{0});
}

TEST_F(ConversionCommand, TwoClicksConvertTwice) {
    Click();
    // The track is still selected after the first conversion, so the second click converts it
    // again; equal group names are accepted.
    Click();
    EXPECT_EQ(GroupNamesInWorld(), (std::vector<std::string>{"Loop_2_Pols", "Loop_2_Pols"}));
    EXPECT_EQ(Stack().UndoSide().size(), 2u);
    EXPECT_EQ(World().UndoSteps().size(), 2u);
}

struct Refusal {
    const char* name;
    std::int32_t selectionType;
    bool cyclic;
    const char* message;
    // Host calls beyond the selection query: 0 when the type alone refuses, 1 when the host must
    // also be asked whether the track is cyclic.
    int hostCallsAfterSelection;
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }
};

class SelectionRefusal : public ConversionCommand, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SelectionRefusal, ShowsItsMessageAndChangesNothing) {
    const auto& c = GetParam();
    const EntityHandle track = World().AddTrack("Open", UnitSquare(), c.cyclic);
    // Only a track selection carries a real handle; the other types get 0, and since they are
    // refused by type no track query follows.
    World().Select(c.selectionType, c.selectionType == host::kSelectionTrack ? track : 0);
    // Must stand after the setup and directly before the click, so that the total holds the
    // click's calls alone.
    World().Calls().ResetCounts();
    Click();
    EXPECT_EQ(boxes.Boxes(), (std::vector<platform::MessageBoxRequest>{{c.message, "Meshpatch", 64}}));
    // An open track makes 1 + 1 = 2 calls, the other selections 1 + 0 = 1.
    EXPECT_EQ(World().Calls().TotalCount(), 1 + c.hostCallsAfterSelection);
    EXPECT_TRUE(World().GroupsInWorld().empty());
    EXPECT_TRUE(Stack().UndoSide().empty());
    EXPECT_TRUE(World().UndoSteps().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionRefusal,
    ::testing::Values(Refusal{"Nothing", host::kSelectionNone, true, "Please select a track first!", 0},
                      Refusal{"Group", host::kSelectionGroup, true, "Please select a track first!", 0},
                      Refusal{"Polygon", host::kSelectionPolygon, true, "Please select a track first!", 0},
                      Refusal{"UnknownType", 4, true, "Please select a track first!", 0},
                      Refusal{"OpenTrack", host::kSelectionTrack, false, "Track must be cyclic", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversionCommand, RefusalBoxesCarryTheLocalizedTitle) {
    // Only the box's title follows the locale, here from the second table; the message text stays
    // the same.
    plugin.IPlug_SetApplicationLCID(407);
    World().ClearSelection();
    Click();
    EXPECT_EQ(boxes.Boxes(),
              (std::vector<platform::MessageBoxRequest>{{"Please select a track first!", "999999", 64}}));
}

TEST_F(ConversionCommand, OnlyTheExactKeyConverts) {
    // The key is compared whole and with case: other capitals, a trailing space, an empty key and
    // a mere prefix must all be ignored.
    for (const char* key : {"meshpatch", "MESHPATCH", "Meshpatch ", "", "Mesh"}) {
        ToolbarButton button{key, {}, 0};
        // Raises the event with a hand-made button, so the key alone decides and not the button's
        // place on the toolbar.
        FormDefaultInstance().Toolbar1().RaiseButtonClick(button);
    }
    // Checked before the exact key is raised, so the single group counted at the end can only come
    // from that one.
    EXPECT_TRUE(World().GroupsInWorld().empty());
    ToolbarButton exact{"Meshpatch", {}, 0};
    FormDefaultInstance().Toolbar1().RaiseButtonClick(exact);
    EXPECT_EQ(World().GroupsInWorld().size(), 1u);
}

// A host operation of the command path failing on its first call: the error
// reaches the host once with the click's trail, and the steps behind it do not run.
// The square's tip tests ask the host nothing (ConversionInput.HostFailure
// fails those operations on an outline whose tip tests do).
struct CommandFailure {
    const char* operation;
    // True for the operations that come after AddGroupToWorld: the group is not taken out again
    // when a later step fails.
    bool groupInWorld;
    // Actions left on the undo stack, 0 in every row because even a failing PushAction leaves
    // none.
    std::size_t actions;
    friend void PrintTo(const CommandFailure& c, std::ostream* os) { *os << c.operation; }
};

class CommandStepFailure : public ConversionCommand, public ::testing::WithParamInterface<CommandFailure> {};

TEST_P(CommandStepFailure, IsReportedOnceAndLeavesTheRestUndone) {
    const auto& c = GetParam();
    // The dart's corners turn both ways: the host sums their normals, where
    // the square's it need not.
    World().Select(host::kSelectionTrack, World().AddTrack("Loop", testing::Dart().points, true));
    // The cast is needed because the value does not fit a signed 32-bit integer, and braces reject
    // such a narrowing.
    World().Calls().FailOn(c.operation, 1, {static_cast<std::int32_t>(0x80004005u), "Vantor", "refused"});
    Click();
    // The host's source leads the trail and the click handler adds the only other line, however
    // deep in the conversion the operation failed.
    EXPECT_EQ(
        World().Errors(),
        (std::vector<host::ReportedError>{{static_cast<std::int32_t>(0x80004005u), "refused",
                                           "Vantor\r\nVantor Plugin - Meshpatch.formTlbrMain.Toolbar1_ButtonClick"}}));
    EXPECT_EQ(World().GroupsInWorld().size(), c.groupInWorld ? 1u : 0u);
    EXPECT_EQ(Stack().UndoSide().size(), c.actions);
    EXPECT_TRUE(World().UndoSteps().empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The rows also fix the order of the final steps: a failing AddGroupToWorld leaves no group, while
// a failing NotifyWorldChanged or PushAction finds it already there.
INSTANTIATE_TEST_SUITE_P(
    Operations, CommandStepFailure,
    ::testing::Values(CommandFailure{"GetSelectedEntity", false, 0}, CommandFailure{"IsTrackCyclic", false, 0},
                      CommandFailure{"GetTrackName", false, 0}, CommandFailure{"CreateGroup", false, 0},
                      CommandFailure{"GetTrackPointCount", false, 0}, CommandFailure{"GetTrackPoint", false, 0},
                      CommandFailure{"GetVectorBetweenPoints", false, 0}, CommandFailure{"GetCrossProduct", false, 0},
                      CommandFailure{"NormalizeVector", false, 0}, CommandFailure{"AddToVector", false, 0},
                      CommandFailure{"ScaleVector", false, 0}, CommandFailure{"CopyVector", false, 0},
                      CommandFailure{"CreatePolygon", false, 0}, CommandFailure{"AddPolygonVertex", false, 0},
                      CommandFailure{"CompletePolygon", false, 0}, CommandFailure{"AddPolygonToGroup", false, 0},
                      CommandFailure{"GetFirstPolygonVertex", false, 0}, CommandFailure{"GetPolygonVector4", false, 0},
                      CommandFailure{"SetVertexVector4", false, 0}, CommandFailure{"GetNextPolygonVertex", false, 0},
                      CommandFailure{"AddGroupToWorld", false, 0}, CommandFailure{"NotifyWorldChanged", true, 0},
                      CommandFailure{"PushAction", true, 0}),
    [](const auto& info) { return std::string(info.param.operation); });

TEST_F(ConversionCommand, FailingRegisterUndoStepIsReportedAfterTheActionIsPushed) {
    // This is the last step of a click, so unlike the rows of CommandStepFailure both the group
    // and the pushed action remain.
    World().Calls().FailOn("RegisterUndoStep", 1);
    Click();
    EXPECT_EQ(World().Errors().size(), 1u);
    EXPECT_EQ(World().GroupsInWorld().size(), 1u);
    EXPECT_EQ(Stack().UndoSide().size(), 1u);
}

TEST_F(ConversionCommand, ConversionErrorOfThePluginStartsTheTrailWithTheClick) {
    // One point: the facing direction divides by n - 1 = 0.
    const EntityHandle dot = World().AddTrack("Dot", {{1, 2, 3}}, true);
    World().Select(host::kSelectionTrack, dot);
    Click();
    // The error arises in the plug-in itself, so no "Vantor" line precedes the click's. It is
    // raised before the group is added, which leaves the world empty.
    EXPECT_EQ(World().Errors(),
              (std::vector<host::ReportedError>{
                  {11, "Division by zero", "Vantor Plugin - Meshpatch.formTlbrMain.Toolbar1_ButtonClick"}}));
    EXPECT_TRUE(World().GroupsInWorld().empty());
}

}  // namespace
}  // namespace zan
