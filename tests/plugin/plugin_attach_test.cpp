// Attaching to the host, handing out the toolbar, and the form's load cycle.
#include <gtest/gtest.h>

#include "plugin/clsPlugin.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/plugin_locale.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/installed_host.hpp"

namespace zan {
namespace {

using testing::InstalledHost;
using testing::UnitSquare;

// Follows the plug-in from attaching to the form's unload and reload. IPlug_SetHost stores the
// host object, attaches it, asks for the locale, loads the strings and then the form; a failure on
// the way is reported once and skips what follows. Asking for the toolbar loads the form too, even
// before a host is set, in which case the texts are looked up with base 0. The tests tell these
// paths apart by the state each leaves: the base, the loaded flag, the tooltip and the messages.
// This constant is the trail of an error raised directly under IPlug_SetHost.
constexpr const char* kSetHostTrail = "Vantor\r\nVantor Plugin - Meshpatch.clsPlugin.IPlug_SetHost";

TEST(SetHost, KeepsTheHostAttachesServicesLoadsStringsAndTheForm) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    auto hostObject = std::make_shared<Object>();
    plugin.IPlug_SetHost(hostObject);

    // Shared pointers compare by address, so this demands the very object that was passed in.
    EXPECT_EQ(State().HostObject, hostObject);
    EXPECT_EQ(host.World().AttachedHost(), hostObject);
    EXPECT_EQ(State().LangBaseIndx, 100);
    EXPECT_EQ(State().ApplicationTitle, "Meshpatch");
    // Existing and being loaded are separate states: the form can exist without having run its
    // load.
    ASSERT_TRUE(FormDefaultInstanceExists());
    EXPECT_TRUE(FormDefaultInstance().IsLoaded);
    EXPECT_EQ(FormDefaultInstance().Toolbar1().Buttons().Item(1).ToolTipText, "Meshpatch");
    EXPECT_TRUE(host.World().Errors().empty());
    EXPECT_TRUE(host.World().Messages().empty());
}

// One host operation of the attach sequence and what its failure leaves behind. The base is 0 in
// both rows, since neither step gets as far as choosing a table.
struct AttachFailure {
    const char* operation;
    std::int32_t langBase;  // what the locale choice got to before the failure
    const char* trail;
    friend void PrintTo(const AttachFailure& c, std::ostream* os) { *os << c.operation; }
};

class SetHostFailure : public ::testing::TestWithParam<AttachFailure> {};

TEST_P(SetHostFailure, IsReportedOnceAndSkipsTheRest) {
    const auto& c = GetParam();
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    host.World().Calls().FailOn(c.operation, 1, {static_cast<std::int32_t>(0x80004005u), "Vantor", "no host"});
    plugin.IPlug_SetHost(std::make_shared<Object>());

    EXPECT_EQ(host.World().Errors(),
              (std::vector<host::ReportedError>{{static_cast<std::int32_t>(0x80004005u), "no host", c.trail}}));
    EXPECT_EQ(State().LangBaseIndx, c.langBase);
    // Existence is asked first, so the form is only fetched when there is one; a missing form and
    // an unloaded one both pass.
    EXPECT_FALSE(FormDefaultInstanceExists() && FormDefaultInstance().IsLoaded);
}

INSTANTIATE_TEST_SUITE_P(Steps, SetHostFailure,
                         ::testing::Values(AttachFailure{"AttachHost", 0, kSetHostTrail},
                                           AttachFailure{"GetApplicationLCID", 0, kSetHostTrail}),
                         [](const auto& info) { return std::string(info.param.operation); });

TEST(SetHost, HostObjectIsHeldEvenWhenAttachingFails) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    host.World().Calls().FailOn("AttachHost", 1);
    auto hostObject = std::make_shared<Object>();
    plugin.IPlug_SetHost(hostObject);
    // The object is stored before AttachHost is called, and the failure does not clear it.
    EXPECT_EQ(State().HostObject, hostObject);
}

TEST(SetHost, SecondAttachDoesNotLoadTheFormAgain) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    plugin.IPlug_SetHost(std::make_shared<Object>());
    // Overwritten so that the final check proves the second attach wrote the label anew.
    FormDefaultInstance().Toolbar1().Buttons().Item(1).ToolTipText = "changed";
    State().LangBaseIndx = 0;  // a second Form_Load would now fail to find tooltip id 5
    plugin.IPlug_SetHost(std::make_shared<Object>());
    // The locale choice relabels the loaded form; Form_Load did not run again.
    EXPECT_EQ(FormDefaultInstance().Toolbar1().Buttons().Item(1).ToolTipText, "Meshpatch");
    // A second Form_Load with base 0 would have looked for 0 + 5 = 5 and left a message here.
    EXPECT_TRUE(host.World().Messages().empty());
}

TEST(GetToolbarObject, BeforeSetHostLoadsTheFormAndHandsOutItsToolbar) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    const auto toolbar = plugin.IPlug_GetToolbarObject();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar, FormDefaultInstance().Toolbar1Object());
    EXPECT_TRUE(FormDefaultInstance().IsLoaded);
    // Must hold before Item(1) is used below, the only valid index on a toolbar with one button.
    ASSERT_EQ(toolbar->Buttons().Count(), 1);
    EXPECT_EQ(toolbar->Buttons().Item(1).Key, "Meshpatch");
    EXPECT_EQ(toolbar->Buttons().Item(1).Image, 1);
    // No locale was chosen yet: the tooltip's id is 5, which the table lacks.
    EXPECT_EQ(toolbar->Buttons().Item(1).ToolTipText, "");
    // The message has nothing before its colon because the menu entry, which serves as its prefix,
    // has not been loaded either.
    EXPECT_EQ(host.World().Messages(),
              (std::vector<host::ReportedMessage>{
                  {": Error while loading LocaleStringResource: Resource with identifier '5' not found", 1}}));
}

TEST(GetToolbarObject, ToolbarCarriesTheImageListAndSize) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    const auto toolbar = plugin.IPlug_GetToolbarObject();
    // Ends the test on a null image list, which the following lines dereference.
    ASSERT_NE(toolbar->ImageListRef, nullptr);
    EXPECT_EQ(toolbar->ImageListRef->ImageWidth, 24);
    EXPECT_EQ(toolbar->ImageListRef->ImageHeight, 24);
    EXPECT_EQ(toolbar->ImageListRef->MaskColor, 0xC0C0C0u);
    EXPECT_EQ(toolbar->ImageListRef->Images.size(), 1u);
    EXPECT_EQ(std::make_pair(toolbar->Width, toolbar->Height), std::make_pair(31, 30));
}

TEST(FormLifecycle, UnloadClearsIsLoadedAndTheNextLoadLabelsAgain) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    plugin.IPlug_SetHost(std::make_shared<Object>());
    auto& form = FormDefaultInstance();
    // Held from before the unload, because calling Toolbar1() on the form would load it again and
    // the stale text must be written while it is unloaded.
    const auto toolbar = form.Toolbar1Object();
    form.Unload();
    EXPECT_FALSE(form.IsLoaded);
    toolbar->Buttons().Item(1).ToolTipText = "stale";
    // Loading after an unload runs the labelling again with the base kept in State(): 100 + 5
    // gives 105.
    form.Load();
    EXPECT_TRUE(form.IsLoaded);
    EXPECT_EQ(toolbar->Buttons().Item(1).ToolTipText, "Meshpatch");
}

TEST(FormLifecycle, AskingForTheToolbarLoadsTheForm) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    plugin.IPlug_SetHost(std::make_shared<Object>());
    auto& form = FormDefaultInstance();
    form.Unload();
    // The result is dropped on purpose: the call itself is what loads the form.
    form.Toolbar1();
    EXPECT_TRUE(form.IsLoaded);
}

TEST(FormLifecycle, FailingFormLoadIsReportedAndTheFormStaysLoaded) {
    InstalledHost host(UnitSquare());
    clsPlugin plugin;
    host.World().Calls().FailOn("ReportMessage", 1, {static_cast<std::int32_t>(0x80004005u), "Vantor", "log full"});
    FormDefaultInstance().Load();  // tooltip id 5 is missing and reporting that fails
    // Form_Load hands the error to the host instead of passing it on, so Load() returns normally
    // and the flag stays set.
    EXPECT_TRUE(FormDefaultInstance().IsLoaded);
    // Form_Load calls the form's own labelling routine directly, so the trail lacks the
    // SetInterfaceAccordingToLocale line that appears when a locale change relabels the form.
    EXPECT_EQ(host.World().Errors(),
              (std::vector<host::ReportedError>{
                  {static_cast<std::int32_t>(0x80004005u), "log full",
                   "Vantor\r\nVantor Plugin - Meshpatch.Globals.SetInterfaceAccordingToLocale_formTlbrMain\r\n"
                   "Vantor Plugin - Meshpatch.formTlbrMain.Form_Load"}}));
}

}  // namespace
}  // namespace zan
