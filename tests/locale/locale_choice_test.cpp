// Which table a locale identifier picks, and where its texts go.
#include <gtest/gtest.h>

#include "locale/Globals.hpp"
#include "plugin/clsPlugin.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/plugin_locale.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/installed_host.hpp"

namespace zan {
namespace {

using testing::InstalledHost;
using testing::UnitSquare;

// Pins down how a locale identifier selects one of two string tables and where the chosen texts
// end up. The parameterised test attaches a plug-in, sets an identifier and compares the caption,
// menu entry, title and tooltip. The single tests reach the same choice through the host's own
// locale, by a direct call before the form is loaded, and by repeated switching. Results are read
// from State() and the default form, which all these routines share, so each test builds its
// InstalledHost before anything else.
struct LcidCase {
    std::int32_t lcid;
    std::int32_t base;
    const char* text;
    friend void PrintTo(const LcidCase& c, std::ostream* os) { *os << "lcid " << c.lcid; }
};

class LocaleChoice : public ::testing::TestWithParam<LcidCase> {};

TEST_P(LocaleChoice, SetsCaptionMenuTitleAndTooltip) {
    const auto& c = GetParam();
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    plugin.IPlug_SetHost(std::make_shared<Object>());
    plugin.IPlug_SetApplicationLCID(c.lcid);
    // The base is added to a text's offset: with 407 it is 200, so the caption comes from 201 and
    // the tooltip from 205; with 1033 they come from 101 and 105.
    EXPECT_EQ(State().LangBaseIndx, c.base);
    EXPECT_EQ(plugin.IPlug_Caption(), c.text);
    EXPECT_EQ(plugin.IPlug_ViewMenuEntry(), c.text);
    EXPECT_EQ(State().ApplicationTitle, c.text);
    EXPECT_EQ(FormDefaultInstance().Toolbar1().Buttons().Item(1).ToolTipText, c.text);
    EXPECT_TRUE(host.World().Messages().empty());
    EXPECT_TRUE(host.World().Errors().empty());
}

// 407 is compared whole and in decimal: 1031 (0x0407) is German but picks the first table.
INSTANTIATE_TEST_SUITE_P(Identifiers, LocaleChoice,
                         ::testing::Values(LcidCase{407, 200, "999999"}, LcidCase{1031, 100, "Meshpatch"},
                                           LcidCase{1033, 100, "Meshpatch"}, LcidCase{0, 100, "Meshpatch"},
                                           LcidCase{-407, 100, "Meshpatch"}, LcidCase{0x197, 200, "999999"}));

TEST(LocaleChoice, TheHostsLocaleIsUsedWhenItAttaches) {
    InstalledHost host(UnitSquare());
    // Must come before IPlug_SetHost, which reads the identifier while attaching; no
    // IPlug_SetApplicationLCID call follows here.
    host.World().SetLcid(407);
    clsPlugin plugin;
    plugin.IPlug_SetHost(std::make_shared<Object>());
    EXPECT_EQ(plugin.IPlug_Caption(), "999999");
    EXPECT_EQ(FormDefaultInstance().Toolbar1().Buttons().Item(1).ToolTipText, "999999");
}

TEST(LocaleChoice, BeforeTheFormLoadsOnlyTheStringsChange) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    SetLangBaseIndxBasedOnLCID(407);
    ASSERT_TRUE(FormDefaultInstanceExists());  // asked whether it is loaded
    // Checked before the toolbar is touched, because Toolbar1() loads the form.
    EXPECT_FALSE(FormDefaultInstance().IsLoaded);
    EXPECT_EQ(State().Caption, "999999");
    // The tooltip follows when the form loads.
    EXPECT_EQ(FormDefaultInstance().Toolbar1().Buttons().Item(1).ToolTipText, "999999");
}

TEST(LocaleChoice, SwitchingBackAndForthGivesTheSameStrings) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    plugin.IPlug_SetHost(std::make_shared<Object>());
    // The list ends on 1033, so the last call has to replace the texts that 407 left.
    for (std::int32_t lcid : {407, 1033, 407, 1033}) plugin.IPlug_SetApplicationLCID(lcid);
    EXPECT_EQ(plugin.IPlug_Caption(), "Meshpatch");
    EXPECT_EQ(FormDefaultInstance().Toolbar1().Buttons().Item(1).ToolTipText, "Meshpatch");
}

TEST(StringTable, HoldsBothTablesText) {
    InstalledHost host(UnitSquare());
    const std::vector<std::pair<std::int32_t, const char*>> table = {
        {101, "Meshpatch"},      {102, "Meshpatch"}, {103, "&Ok"},
        {104, "&Cancel"},        {105, "Meshpatch"}, {106, "Ok, I did my stuff ;)"},
        {107, "&Do your stuff"}, {201, "999999"},    {205, "999999"},
        {209, "999999"}};
    // Takes the full identifier, not an offset, so the test needs no locale choice first.
    for (const auto& [id, text] : table) EXPECT_EQ(LoadLocaleString(id, State(), ReportLocaleMessage), text) << id;
    EXPECT_TRUE(host.World().Messages().empty());
}

}  // namespace
}  // namespace zan
