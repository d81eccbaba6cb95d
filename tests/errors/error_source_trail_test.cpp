// How a trail grows: one line per trapping routine, innermost first.
#include <gtest/gtest.h>

#include "errors/mdlErrHandler.hpp"

namespace zan {
namespace {

struct TrailCase {
    const char* name;
    std::string source;
    std::string expected;
    friend void PrintTo(const TrailCase& c, std::ostream* os) { *os << c.name; }
};

class SourceTrail : public ::testing::TestWithParam<TrailCase> {};

// Module and routine stay fixed, so the incoming source alone decides the result. The added line
// is a constant prefix, the module and the routine, joined by dots.
TEST_P(SourceTrail, GrowsByOneLine) {
    const auto& c = GetParam();
    EXPECT_EQ(BuildErrorSource(c.source, "formTlbrMain", "Toolbar1_ButtonClick"), c.expected);
}

// Only the exact text "Zan" is replaced by the new line. Other sources are kept and the line
// follows after a CR LF, which is why lower-case "zan" stays as a first line.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceTrail,
    ::testing::Values(TrailCase{"OwnSourceStartsTheTrail", "Zan",
                                "Vantor Plugin - Meshpatch.formTlbrMain.Toolbar1_ButtonClick"},
                      TrailCase{"ForeignSourceStaysFirst", "Vantor",
                                "Vantor\r\nVantor Plugin - Meshpatch.formTlbrMain.Toolbar1_ButtonClick"},
                      TrailCase{"EmptySourceLeavesAnEmptyFirstLine", "",
                                "\r\nVantor Plugin - Meshpatch.formTlbrMain.Toolbar1_ButtonClick"},
                      TrailCase{"ComparisonIsCaseSensitive", "zan",
                                "zan\r\nVantor Plugin - Meshpatch.formTlbrMain.Toolbar1_ButtonClick"},
                      TrailCase{"ExistingTrailGetsOneMoreLine", "Vantor Plugin - Meshpatch.Globals.SetAllLocaleStrings",
                                "Vantor Plugin - Meshpatch.Globals.SetAllLocaleStrings\r\n"
                                "Vantor Plugin - Meshpatch.formTlbrMain.Toolbar1_ButtonClick"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReRaise, PassesNumberAndDescriptionThroughAndExtendsTheTrail) {
    try {
        ReRaiseError({11, "Zan", "Division by zero"}, "myActionUndoRedo", "ActionUndoRedo_Undo");
    } catch (const ZanError& e) {
        // The source "Zan" gives way to the routine's line, while number 11 and its description
        // come through untouched.
        EXPECT_EQ(e.Record(), (ErrorRecord{11, "Vantor Plugin - Meshpatch.myActionUndoRedo.ActionUndoRedo_Undo",
                                           "Division by zero"}));
        // Leaves the test from within the handler, so that FAIL below is reached only when the
        // call came back without throwing.
        return;
    }
    FAIL() << "ReRaiseError returned";
}

TEST(ReRaise, EveryTrapOnTheWayAddsItsLine) {
    // The raise happens two traps deep. The inner trap turns the library's source into its own
    // line, and the outer one catches that rethrown error and appends a second line, so the trail
    // reads from the innermost routine outwards.
    const auto inner = [] { RaiseRuntimeError(rt::ObjectNotSet); };
    const auto middle = [&] { TrapAndReRaise("myActionUndoRedo", "ActionUndoRedo_Undo", inner); };
    try {
        TrapAndReRaise("clsPlugin", "IPlug_Undo", middle);
    } catch (const ZanError& e) {
        EXPECT_EQ(e.Record().Number, rt::ObjectNotSet);
        EXPECT_EQ(e.Record().Source,
                  "Vantor Plugin - Meshpatch.myActionUndoRedo.ActionUndoRedo_Undo\r\n"
                  "Vantor Plugin - Meshpatch.clsPlugin.IPlug_Undo");
        EXPECT_EQ(e.Record().Description, "Object variable or With block variable not set");
        return;
    }
    FAIL() << "the error was lost";
}

// With no error the trap is transparent: the body's value comes back as it is.
TEST(Traps, TrapAndReRaiseReturnsTheBodysResult) {
    EXPECT_EQ(TrapAndReRaise("clsPlugin", "IPlug_Undo", [] { return 42; }), 42);
}

}  // namespace
}  // namespace zan
