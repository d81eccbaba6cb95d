// Missing strings are reported and loading goes on; other errors travel up with their trail.
#include <gtest/gtest.h>

#include "locale/Globals.hpp"
#include "platform/test_hooks.hpp"
#include "plugin/clsPlugin.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/plugin_locale.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/installed_host.hpp"

namespace zan {
namespace {

using testing::InstalledHost;
using testing::UnitSquare;

// Checks what a string that cannot be loaded does to the locale routines. HiddenString hides one
// string for its scope; loading it then yields an empty text and a message to the host, and the
// remaining strings still load. When the message itself is made to fail, the error climbs through
// the locale routines, each adding a trail line, until the plug-in's entry point reports it to the
// host once. Where the string is hidden, before or after attaching, decides which load meets the
// gap.
class HiddenString {
public:
    explicit HiddenString(std::int32_t id) : id_(id) { platform::HideStringResource(id_, true); }
    // Runs on an early return from a failed ASSERT too, so the string does not stay hidden for
    // later tests on this thread.
    ~HiddenString() { platform::HideStringResource(id_, false); }

private:
    std::int32_t id_;
};

TEST(MissingString, OnTheFirstRunLeavesCaptionAndTitleEmptyAndLoadsTheRest) {
    InstalledHost host(UnitSquare());
    // Hidden before attaching, since IPlug_SetHost is what loads the caption, 100 + 1.
    HiddenString hidden(101);
    clsPlugin plugin;
    plugin.IPlug_SetHost(std::make_shared<Object>());
    // The message starts with the menu entry, which is still empty because the caption loads
    // before it. One message covers both the empty caption and the empty title.
    EXPECT_EQ(host.World().Messages(),
              (std::vector<host::ReportedMessage>{
                  {": Error while loading LocaleStringResource: Resource with identifier '101' not found", 1}}));
    EXPECT_EQ(State().Caption, "");
    EXPECT_EQ(State().ApplicationTitle, "");
    EXPECT_EQ(State().ViewMenuEntry, "Meshpatch");
    EXPECT_TRUE(host.World().Errors().empty());
}

TEST(MissingString, LaterMessagesStartWithTheCurrentMenuEntry) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    plugin.IPlug_SetHost(std::make_shared<Object>());
    // 205 is the second table's tooltip, 200 + 5; attaching used the first table and is
    // unaffected.
    HiddenString hidden(205);
    plugin.IPlug_SetApplicationLCID(407);
    // The entry was already reloaded from the new table when the tooltip failed.
    EXPECT_EQ(host.World().Messages(),
              (std::vector<host::ReportedMessage>{
                  {"999999: Error while loading LocaleStringResource: Resource with identifier '205' not found", 1}}));
    EXPECT_EQ(FormDefaultInstance().Toolbar1().Buttons().Item(1).ToolTipText, "");
}

TEST(LocaleErrors, AFailureWhileAttachingReachesTheHostWithThreeTrailLines) {
    InstalledHost host(UnitSquare());
    HiddenString hidden(101);
    clsPlugin plugin;
    // Reporting the missing caption fails with an error of the plug-in's own source.
    host.World().Calls().FailOn("ReportMessage", 1, {7, "Zan", "Out of memory"});
    plugin.IPlug_SetHost(std::make_shared<Object>());
    // An error whose source is the plug-in's own starts the trail with the innermost routine, so
    // "Zan" does not appear; an error from "Vantor" keeps that name as its first line.
    EXPECT_EQ(host.World().Errors(),
              (std::vector<host::ReportedError>{{7, "Out of memory",
                                                 "Vantor Plugin - Meshpatch.Globals.SetAllLocaleStrings\r\n"
                                                 "Vantor Plugin - Meshpatch.Globals.SetLangBaseIndxBasedOnLCID\r\n"
                                                 "Vantor Plugin - Meshpatch.clsPlugin.IPlug_SetHost"}}));
    // The routines above the failure were skipped: the base is kept, the form never loaded.
    EXPECT_EQ(State().LangBaseIndx, 100);
    EXPECT_EQ(State().ViewMenuEntry, "");
    EXPECT_FALSE(FormDefaultInstance().IsLoaded);
}

TEST(LocaleErrors, AFailingTooltipReachesTheHostThroughEveryLocaleRoutine) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    plugin.IPlug_SetHost(std::make_shared<Object>());
    HiddenString hidden(105);
    host.World().Calls().FailOn("ReportMessage", 1);
    // 1033 gives base 100 again, so the caption, title and menu entry load and only the form's
    // tooltip, 105, is missing.
    plugin.IPlug_SetApplicationLCID(1033);
    // Stops here on a mismatch, because the next check indexes the first error.
    ASSERT_EQ(host.World().Errors().size(), 1u);
    EXPECT_EQ(host.World().Errors()[0].Source,
              "Vantor\r\n"
              "Vantor Plugin - Meshpatch.Globals.SetInterfaceAccordingToLocale_formTlbrMain\r\n"
              "Vantor Plugin - Meshpatch.Globals.SetInterfaceAccordingToLocale\r\n"
              "Vantor Plugin - Meshpatch.Globals.SetLangBaseIndxBasedOnLCID\r\n"
              "Vantor Plugin - Meshpatch.clsPlugin.IPlug_SetApplicationLCID");
}

}  // namespace
}  // namespace zan
