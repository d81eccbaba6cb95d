// The session language itself: words, quotes and comments, the names it
// picks tracks by, and what it echoes of a line it refuses.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/editor/host_application.hpp"
#include "host/editor/session.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

struct Ran {
    int status;
    std::string out;
    std::string errors;
};

// Runs whole scripts through host::RunSession against world files written to a scratch folder, and
// keeps the status and both output streams for the test to compare.
class SessionLanguage : public zan::testing::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // Two tracks share a name, one has white space, one control characters.
        Write("names.json", R"({"tracks": [
            {"name": "Back Side", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]]},
            {"name": "A", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0]]},
            {"name": "A", "cyclic": false, "points": [[0, 0, 0], [4, -3, 0], [2, 0, 0], [4, 3, 0]]},
            {"name": "red\u001b[31m\r\n", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0]]}]})");
    }
    void TearDown() override {
        ScratchFolder::TearDown();
        // The plugin's state is reset after each test, so that what a script's clicks leave there
        // does not reach the next one.
        zan::ResetApartmentState();
    }
    // `$` in the script stands for the folder.
    Ran Run(std::string script) {
        // The search starts at the front again after each replacement, so the folder's own path
        // must hold no `$`. It goes in unquoted, so it must hold no white space either, which
        // would split it into two words.
        for (std::size_t at; (at = script.find('$')) != std::string::npos;)
            script.replace(at, 1, folder.generic_string());
        std::istringstream in(script);
        std::ostringstream out, errors;
        // The name "s" is what the expected errors begin with, as in "s:2:" for the second line of
        // the script.
        const int status = host::RunSession(in, "s", out, errors);
        return {status, out.str(), errors.str()};
    }
};

TEST_F(SessionLanguage, ShowWorldListsTracksByThePickingNamesThenGroups) {
    // The group counts polygons, two for each triangle: the 4 points of "Back Side" make 2
    // triangles and so 4 polygons. Names with white space or control characters are listed in
    // quotes, and the two tracks named A get numbers.
    const Ran ran = Run("load $/names.json\nselect track \"Back Side\"\nclick\nshow world\n");
    EXPECT_EQ(ran.errors, "");
    EXPECT_THAT(ran.out, HasSubstr("\ntrack \"Back Side\" 4 points\n"
                                   "track A#1 3 points\n"
                                   "track A#2 4 points, open\n"
                                   "track \"red\\x1B[31m\\r\\n\" 3 points\n"
                                   "group \"Back Side_2_Pols\" 4\n"));
}

// A `#` inside a word, as in A#2, belongs to the name; one after white space starts a comment. A
// numbered name picks the same track in quotes as without, and a byte order mark before the first
// word is skipped. Clicking on an open track gives a message in the output and no group.
TEST_F(SessionLanguage, CommentsQuotesAndNumberedNames) {
    const struct {
        const char* script;
        const char* out;
    } cases[] = {
        {"show undo # a note\n", "undo 0 redo 0\n"},
        {"  # a whole line\n\xEF\xBB\xBF\n", ""},
        {"\xEF\xBB\xBFshow undo\n", "undo 0 redo 0\n"},
        {"load $/names.json\nselect track A#2 # the open one\nclick\n", "message: Meshpatch: Track must be cyclic\n"},
        {"load $/names.json\nselect track \"A#1\"\nclick\nshow world\n", "group A_2_Pols 2\n"},
    };
    for (const auto& c : cases) {
        const Ran ran = Run(c.script);
        EXPECT_THAT(ran.out, HasSubstr(c.out)) << c.script;
    }
}

// Where NAME#K is another track's whole name, the K-th NAME is picked by a
// name no track has; each track is listed once, by the name that picks it.
TEST_F(SessionLanguage, EveryTrackIsPickedByTheNameTheListGives) {
    // The second A would be A#2, but the third track has that as its whole name, so another #
    // makes it A##2. That in turn takes the name the second "A#" would get, which becomes A###2.
    Write("colliding.json", R"({"tracks": [
        {"name": "A", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0]]},
        {"name": "A", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]]},
        {"name": "A#2", "points": [[0, 0, 0], [2, 0, 0], [3, 1, 0], [1, 2, 0], [0, 1, 0]]},
        {"name": "A#", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0]]},
        {"name": "A#", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0]]}]})");
    Ran ran = Run("load $/colliding.json\nshow world\nselect track A\n");
    EXPECT_THAT(ran.out, HasSubstr("track A#1 3 points\ntrack A##2 4 points\ntrack A#2 5 points\n"
                                   "track A##1 3 points\ntrack A###2 3 points\n"));
    EXPECT_THAT(ran.errors, HasSubstr("\"A\" names 2 tracks; pick one as \"A#1\" or \"A##2\"\n"));
    const struct {
        const char* name;
        // The tracks have 3, 4 and 5 points, so the counts 2, 4 and 6 show which one was
        // converted. The group is named after the track's own name, not the one that picked it:
        // A##2 still gives A_2_Pols.
        const char* group;
    } picks[] = {{"A#1", "group A_2_Pols 2\n"}, {"A##2", "group A_2_Pols 4\n"}, {"A#2", "group A#2_2_Pols 6\n"}};
    for (const auto& pick : picks) {
        ran = Run(std::string("load $/colliding.json\nselect track ") + pick.name + "\nclick\nshow world\n");
        EXPECT_EQ(ran.errors, "") << pick.name;
        EXPECT_THAT(ran.out, HasSubstr(pick.group)) << pick.name;
    }
}

TEST_F(SessionLanguage, RefusedLinesSayWhyWithTheirTextEscapedAndShort) {
    // Ten million characters show that an error quotes only the start of a long text: 60
    // characters of an unknown command, 200 of a path. The size after it is that of the full text,
    // so ".json" makes it 10000005.
    const std::string longWord(10'000'000, 'x');
    const struct {
        std::string script;
        std::string error;
    } cases[] = {
        {"load $/names.json\nselect track A\n", "s:2: \"A\" names 2 tracks; pick one as \"A#1\" or \"A#2\"\n"},
        {"load $/names.json\nselect track A#3\n", "s:2: no track \"A#3\"\n"},
        {"select track \"Back Side\n", "s:1: the quoted word \"Back Side\" has no closing '\"'\n"},
        {"select track \"Back\"Side\n", "s:1: a quoted word ends at white space, not at \"S\"\n"},
        {"\x1B[2J\x01\xFF\n", "s:1: unknown command \"\\x1B[2J\\x01\\xFF\"\n"},
        {longWord + "\n", "s:1: unknown command \"" + std::string(60, 'x') + "...\" (10000000 bytes)\n"},
        {"load " + longWord + ".json\n", "s:1: " + std::string(200, 'x') + "... (10000005 bytes): cannot open: "},
        {"fail Frobnicate 1\n", "s:1: the host has no operation \"Frobnicate\"; fail knows AddGroupToWorld, "},
        {"load $\n", "s:1: " + folder.string() + ": is a folder, not a world file\n"},
    };
    // Only the start of each error is compared, since some go on with text not pinned here, such
    // as the reason a file cannot be opened. The script is cut to 80 characters so that a failure
    // does not print the long word.
    for (const auto& c : cases) {
        const Ran ran = Run(c.script);
        EXPECT_EQ(ran.status, 1) << c.script.substr(0, 80);
        EXPECT_THAT(ran.errors, ::testing::StartsWith(c.error)) << c.script.substr(0, 80);
    }
}

// A coordinate out of range is a warning, not a refusal: the status stays 0 and the track is
// loaded. The warning gives the line and column in the world file, here 2:1, not the line of the
// script.
TEST_F(SessionLanguage, LoadWarnsOfCoordinatesOutOfTheHostsRange) {
    Write("huge.txt", "0 0 0\n1e200 0 0\n0 1 0\n");
    const Ran ran = Run("load $/huge.txt\n");
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "loaded 1 track from " + folder.generic_string() + "/huge.txt\n");
    EXPECT_THAT(ran.errors, HasSubstr("huge.txt:2:1: warning: coordinate \"1e200\" is above 1e150 in magnitude"));
}

// Whatever the host counts, `fail` can make fail: a conversion, its undo
// and redo, traced, call no operation the list lacks.
TEST(SessionFail, KnowsEveryOperationTheHostCalls) {
    auto world = std::make_shared<host::World>();
    world->Calls().SetTracing(true);
    world->Select(host::kSelectionTrack, world->AddTrack("Loop", {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true));
    {
        // The editor is gone before the trace is read, so calls made while it closes are checked
        // too.
        host::HostApplication editor(world);
        editor.Plugin().ClickButton();
        editor.Undo();
        editor.Redo();
    }
    const auto known = host::FailableOperations();
    // With an empty trace the loop below would pass without checking anything.
    ASSERT_FALSE(world->Calls().Trace().empty());
    // The operation's name is what stands before the '('; an entry without one is compared whole.
    for (const std::string& call : world->Calls().Trace())
        EXPECT_NE(std::find(known.begin(), known.end(), call.substr(0, call.find('('))), known.end()) << call;
    // This test does not use the fixture, whose TearDown would do this.
    zan::ResetApartmentState();
}

}  // namespace
