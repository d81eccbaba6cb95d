// Reading worlds from JSON, OBJ and point lists, with the messages a user
// gets for a bad file, and writing the world's groups as OBJ.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/files/file_error.hpp"
#include "host/files/world_io.hpp"
#include "host/framework/number_text.hpp"
#include "tests/support/reference_worlds.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zan::Vector3;
using namespace std::string_literals;

// Checks the readers for JSON, OBJ and point lists, the text of their errors and warnings, and the
// OBJ text written from a world's groups. Most parser tests are tables of inputs with the full
// message expected, which MessageOf takes from the thrown WorldFileError; it returns "(no error)"
// when the input was accepted. Rules that hold for all formats run over kFormats, whose entries
// wrap the same points in each syntax. The writing tests build groups through the host services,
// put them into the world, and compare the text or read it back with FacesOf.
std::string MessageOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const host::WorldFileError& error) {
        return error.what();
    }
    return "(no error)";
}

// An input and the complete message it must give, compared for equality: a change of wording, line
// or column in a parser has to be made here too.
struct BadFile {
    const char* text;
    const char* message;
};

// The second track has no name and gets "track2", its number counted from 1. The third leaves out
// "cyclic" and is closed by default. The coordinate 1e300 is finite, so it is read and not
// refused.
TEST(JsonWorldFile, TracksWithTheirDefaultsAndTheLocale) {
    const auto world = host::ParseJsonWorld(R"({
        "lcid": 1031,
        "tracks": [
            {"name": "Loop", "cyclic": true, "points": [[0, 0, 0], [1, 0, 0], [1, 1, -2.5e-3]]},
            {"cyclic": false, "points": []},
            {"points": [[1e300, 0, 0]]}
        ]})",
                                            "world.json");
    ASSERT_EQ(world.Tracks.size(), 3u);
    EXPECT_EQ(world.Tracks[0].Name, "Loop");
    EXPECT_TRUE(world.Tracks[0].Cyclic);
    EXPECT_THAT(world.Tracks[0].Points, ElementsAre(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, -2.5e-3}));
    EXPECT_EQ(world.Tracks[1].Name, "track2");
    EXPECT_FALSE(world.Tracks[1].Cyclic);
    EXPECT_TRUE(world.Tracks[2].Cyclic);
    EXPECT_EQ(world.Lcid, 1031);
}

TEST(JsonWorldFile, BadFilesNameTheLineAndTheFault) {
    const BadFile cases[] = {
        {"{\"tracks\": [\n {\"name\": \"A\", \"points\": [\n  [0, 0, 0],\n  [1, 2]]}]}",
         "world.json:4:3: point 2 of track \"A\" has 2 coordinates, expected 3"},
        {"{\"tracks\": [{\"name\": \"A\", \"points\": [\n[0, \"x\", 0]]}]}",
         "world.json:2:5: coordinate 2 of point 1 of track \"A\" is not a number"},
        {"{\"tracks\": [{\"name\": \"A\", \"points\": [\n[0, 0,\n \"z\"\n]]}]}",
         "world.json:3:2: coordinate 3 of point 1 of track \"A\" is not a number"},
        {"{\"tracks\": [\n{\"name\": 5, \"points\": []}]}", "world.json:2:10: the name of track 1 must be a string"},
        {"{\"tracks\": [\n{\"cylic\": true, \"points\": []}]}", "world.json:2:11: unknown key \"cylic\" in track 1"},
        {"{\"tracks\": [{\"name\": \"B\",\n \"cyclic\": 1, \"points\": []}]}",
         "world.json:2:12: \"cyclic\" of track \"B\" must be true or false"},
        {"{\"tracks\": [{\"name\": \"B\"}]}", "world.json:1:13: track \"B\" has no \"points\""},
        {"{\"tracks\": {}}", "world.json:1:12: \"tracks\" must be an array"},
        {"[]", "world.json:1:1: a world is an object with \"tracks\""},
        {"{\"tracks\": [],\n\"lcid\": \"en\"}",
         "world.json:2:9: \"lcid\" must be a locale identifier, a whole number from 0"},
        {"{\"tracks\": [],\n\"lcid\": 1.5\n}",
         "world.json:2:9: \"lcid\" must be a locale identifier, a whole number from 0"},
        // A name from the file is escaped, so that the message stays one line.
        {"{\"tracks\": [{\"name\": \"a\\nb\\\"c\\\\\\u0001\", \"points\": [7]}]}",
         "world.json:1:52: point 1 of track \"a\\nb\\\"c\\\\\\x01\" must be an array [x, y, z]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { host::ParseJsonWorld(c.text, "world.json"); }), c.message) << c.text;
}

// Where the text stops too early, the column is the one after the last character: `{"tracks": [`
// has 12, so the fault is at 13. Faults inside a number or a string point at the character that
// broke the rule, not at the start of the value.
TEST(JsonWorldFile, SyntaxErrorsGiveLineAndColumn) {
    const BadFile cases[] = {
        {"{\"tracks\": [\n  {\"points\": [[NaN, 0, 0]]}]}", "w.json:2:16: invalid JSON: expected a value, found \"N\""},
        {"{\"tracks\": [", "w.json:1:13: invalid JSON: expected a value, found the end of the text"},
        {"", "w.json:1:1: invalid JSON: expected a world, an object with \"tracks\", found the end of the text"},
        {"{\"tracks\": []} x", "w.json:1:16: invalid JSON: expected the end of the text after the world, found \"x\""},
        {"{\"tracks\": [{\"name\": \"a\nb\"}]}",
         "w.json:1:24: invalid JSON: expected no control character in a string, found \"\\n\""},
        {"{\"tracks\": [{\"name\": \"\\q\"}]}",
         "w.json:1:24: invalid JSON: expected an escape letter after the backslash, found \"q\""},
        {"{\"tracks\": [{\"name\": \"\xC3\x28\"}]}", "w.json:1:23: invalid JSON: expected UTF-8 text, found \"\\xC3\""},
        {"{\"tracks\": [{\"points\": [[01, 0, 0]]}]}",
         "w.json:1:26: invalid JSON: expected no digit after a leading 0 in the number, found \",\""},
        {"{\"tracks\": [{\"points\": [[1., 0, 0]]}]}",
         "w.json:1:26: invalid JSON: expected a digit after the '.' in the number, found \",\""},
        {"{\"tracks\": [{\"points\": [[1 0, 0]]}]}",
         "w.json:1:28: invalid JSON: expected ',' or ']' after an array element, found \"0\""},
        {"{\"tracks\" []}", "w.json:1:11: invalid JSON: expected ':' after a key, found \"[\""},
        // JSON holds numbers beyond a double, but a coordinate must be finite.
        {"{\"tracks\": [{\"points\":\n [[1e400, 0, 0]]}]}", "w.json:2:4: \"1e400\" is not a finite number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { host::ParseJsonWorld(c.text, "w.json"); }), c.message) << c.text;
}

// The limit counts the enclosing levels as well. The world object, the "tracks" array and the
// track object are levels 1 to 3, so the first `[` of `deep`, at column 24, is level 4. Level 16
// opens at column 36 and the refused level 17 at column 37. The depth of 20000 is far beyond the
// limit, so a parser that recursed without checking it would risk its stack.
TEST(JsonWorldFile, DeepNestingIsRefusedAtTheLimit) {
    const std::size_t depth = 20000;
    const std::string deep = "{\"tracks\": [{\"points\": " + std::string(depth, '[') + std::string(depth, ']') + "}]}";
    EXPECT_EQ(MessageOf([&] { host::ParseJsonWorld(deep, "w.json"); }),
              "w.json:1:37: nested deeper than 16 arrays and objects");
    // Where the schema allows no array, the schema speaks first.
    EXPECT_EQ(MessageOf([&] { host::ParseJsonWorld(std::string(depth, '['), "w.json"); }),
              "w.json:1:1: a world is an object with \"tracks\"");
}

TEST(JsonWorldFile, MembersAnyOrderNamesEscapesAndMark) {
    // "points" before "name" still names the track in a fault.
    EXPECT_EQ(
        MessageOf([] { host::ParseJsonWorld("{\"tracks\": [{\"points\": [[0]], \"name\": \"Late\"}]}", "w.json"); }),
        "w.json:1:25: point 1 of track \"Late\" has 1 coordinates, expected 3");
    // The position is that of the second value, column 38, not of the repeated key at column 28.
    EXPECT_EQ(MessageOf([] { host::ParseJsonWorld("{\"tracks\": [{\"points\": [], \"points\": []}]}", "w.json"); }),
              "w.json:1:38: key \"points\" twice in track 1");
    const auto world = host::ParseJsonWorld(
        "\xEF\xBB\xBF{\"tracks\": [{\"cyclic\": false, \"points\": [[1, -2.5e-3, 0]], \"name\": \"\\u00e9\\ud83d\\ude00\\t/\"}]}",
        "w.json");
    ASSERT_EQ(world.Tracks.size(), 1u);
    EXPECT_EQ(world.Tracks[0].Name, "\xC3\xA9\xF0\x9F\x98\x80\t/");
    EXPECT_FALSE(world.Tracks[0].Cyclic);
    EXPECT_THAT(world.Tracks[0].Points, ElementsAre(Vector3{1, -2.5e-3, 0}));
}

// The closed track "Square" of the files below, its points in the order written.
void ExpectUnitSquare(const host::Track& track) {
    EXPECT_EQ(track.Name, "Square");
    EXPECT_TRUE(track.Cyclic);
    EXPECT_THAT(track.Points, ElementsAre(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}));
}

// An element that returns to its first vertex is closed, and the repeated vertex is dropped: `1 2
// 3 4 1` gives four points. The next element starts at vertex 1, where that one ended, yet it is a
// track of its own because the first is already complete. A name serves one track only, so the
// second becomes "track2". Inner spaces of a name are kept.
TEST(ObjWorldFile, PolylinesBecomeTracks) {
    const auto world = host::ParseObjWorld(
        "# outlines\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "o Square\n"
        "l 1 2 3 4 1\n"
        "l 1/1 2/2\n"  // texture indices are skipped
        "g Back  Side\n"
        "l -1 -2 -3 -1\n"                 // relative: 4 3 2 4
        "f 1 2 3\nvn 0 0 1\nusemtl x\n",  // other statements are not tracks
        "shapes.obj");
    ASSERT_EQ(world.Tracks.size(), 3u);
    ExpectUnitSquare(world.Tracks[0]);
    EXPECT_EQ(world.Tracks[1].Name, "track2");
    EXPECT_FALSE(world.Tracks[1].Cyclic);
    EXPECT_EQ(world.Tracks[1].Points.size(), 2u);
    EXPECT_EQ(world.Tracks[2].Name, "Back  Side");
    EXPECT_TRUE(world.Tracks[2].Cyclic);
    EXPECT_THAT(world.Tracks[2].Points, ElementsAre(Vector3{0, 1, 0}, Vector3{1, 1, 0}, Vector3{1, 0, 0}));
}

// An element continues the track before it when it starts at the vertex where that one ended.
// After `l 4 1` the square is closed, so the `l 1 2 3` that follows starts a new track although it
// begins at vertex 1. In the last pair `g Next` comes between, and `l 2 3 1` stays apart even
// though it starts at vertex 2, where `l 1 2` ended.
TEST(ObjWorldFile, EdgeByEdgeOutlinesChainIntoOneTrack) {
    const auto world = host::ParseObjWorld(
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "o Square\nl 1 2\nl 2 3\nl 3 4\nl 4 1\n"  // one edge an element: closed
        "l 1 2 3\nl 3 4\n"                        // ends meet but never return: open
        "l 1 2\nl 3 4\n"                          // ends apart: two tracks
        "l 1 2\ng Next\nl 2 3 1\n",               // a name between: two tracks
        "edges.obj");
    ASSERT_EQ(world.Tracks.size(), 6u);
    ExpectUnitSquare(world.Tracks[0]);
    EXPECT_FALSE(world.Tracks[1].Cyclic);
    EXPECT_EQ(world.Tracks[1].Points.size(), 4u);
    EXPECT_EQ(world.Tracks[2].Points.size(), 2u);
    EXPECT_EQ(world.Tracks[3].Name, "track4");
    EXPECT_EQ(world.Tracks[3].Points.size(), 2u);
    EXPECT_FALSE(world.Tracks[4].Cyclic);
    EXPECT_EQ(world.Tracks[5].Name, "Next");
    EXPECT_FALSE(world.Tracks[5].Cyclic);  // 2 3 1 does not return to its own start
}

// Edges written in any order make closed tracks where every vertex of a
// section joins exactly two; where they neither chain nor make cycles, the
// first element that starts another track is warned about.
TEST(ObjWorldFile, EdgesInAnyOrderChainBySharedVertices) {
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    // Each vertex of "Square" lies on exactly two edges, so the cycle is walked from the first
    // edge: 1 2, then 2 3, 3 4 and 4 1, whatever the order written. "Pair" falls into the cycles 1
    // 2 and 3 4; the first takes the name, the second is numbered "track3". Nothing is in doubt,
    // so there is no warning.
    auto world = host::ParseObjWorld(square +
                                         "o Square\nl 1 2\nl 3 4\nl 2 3\nl 4 1\n"
                                         "o Pair\nl 1 2\nl 3 4\nl 2 1\nl 4 3\n",  // two cycles of two
                                     "edges.obj");
    ASSERT_EQ(world.Tracks.size(), 3u);
    ExpectUnitSquare(world.Tracks[0]);
    EXPECT_EQ(world.Tracks[1].Name, "Pair");
    EXPECT_THAT(world.Tracks[1].Points, ElementsAre(Vector3{0, 0, 0}, Vector3{1, 0, 0}));
    EXPECT_EQ(world.Tracks[2].Name, "track3");
    EXPECT_TRUE(world.Tracks[2].Cyclic);
    EXPECT_TRUE(world.Warnings.empty());

    world = host::ParseObjWorld(square +
                                    "l 1 2\nl 3 4\nl 2 3\n"  // vertices 1 and 4 join one edge
                                    "g Dots\nl 1 2\n  l 3 4\nl 1 3\n",
                                "open.obj");
    ASSERT_EQ(world.Tracks.size(), 6u);
    EXPECT_FALSE(world.Tracks[0].Cyclic);
    EXPECT_THAT(world.Warnings,
                ElementsAre("open.obj:6:3: warning: this \"l\" element starts at vertex 3, not at vertex 2 where the "
                            "one before ended: it starts another track (and 3 more like it)"));
}

// Every format: coordinates must be finite; a BOM is skipped; out of the
// host's range is read with a warning naming the first.
struct FormatCase {
    const char* name;
    // Takes the text of the points alone and adds what the format needs around it, so the parser
    // may see more bytes than the test passed in.
    std::function<host::WorldFile(std::string_view, const host::ReadingProgress&)> parse;
    const char* before;  // what comes before a point's text
    const char* after;
};

const FormatCase kFormats[] = {
    {"points", [](std::string_view t, const host::ReadingProgress& p) { return host::ParsePointList(t, "f", "f", p); },
     "", "\n"},
    {"obj",
     [](std::string_view t, const host::ReadingProgress& p) {
         return host::ParseObjWorld(std::string(t) + "l 1 1\n", "f", p);
     },
     "v ", "\n"},
    {"json",
     [](std::string_view t, const host::ReadingProgress& p) {
         return host::ParseJsonWorld("{\"tracks\": [{\"points\": [\n" + std::string(t) + "[0,0,0]]}]}", "f", p);
     },
     "[", "],\n"},
};

// Puts each point on a line of its own, so point n is on line n, or n + 1 in JSON.
std::string PointsText(const FormatCase& format, const std::vector<std::string>& points) {
    std::string text;
    for (const auto& point : points) text += format.before + point + format.after;
    return text;
}

TEST(WorldFileNumbers, NotFiniteIsRefusedAtItsLineAndColumn) {
    for (const auto& format : kFormats) {
        const std::string sep = format.name == std::string("json") ? ", " : " ";
        // Column of a point's first coordinate: 1 for a point list, 3 after "v " and 2 after "[".
        // The bad number follows one digit and a separator. In OBJ that is 3 + 1 + 1 = 5, and in
        // JSON, with its two-character separator, 2 + 1 + 2 = 5.
        const std::size_t first = std::string(format.before).size() + 1;
        for (const char* bad : {"nan", "inf", "-INF", "1e999", "-1e400"}) {
            const bool json = format.name == std::string("json");
            // The index is 1 after a minus sign and 0 otherwise, so this looks at the first
            // character behind the sign. In JSON a word such as nan is a syntax error with another
            // message, and only the overflowing numbers reach this check.
            if (json && std::isalpha(static_cast<unsigned char>(bad[bad[0] == '-']))) continue;  // not JSON at all
            const auto text = PointsText(format, {"0" + sep + "0" + sep + "0", "1" + sep + bad + sep + "0"});
            EXPECT_EQ(MessageOf([&] { format.parse(text, {}); }), "f:" + std::to_string(json ? 3 : 2) + ":" +
                                                                      std::to_string(first + 1 + sep.size()) + ": \"" +
                                                                      bad + "\" is not a finite number")
                << format.name << ' ' << bad;
        }
    }
}

TEST(WorldFileNumbers, OutOfTheHostsRangeIsWarnedAboutOnce) {
    for (const auto& format : kFormats) {
        const std::string sep = format.name == std::string("json") ? ", " : " ";
        // Three of the six coordinates are out of range: 5e-324, 1e-151 and 1e151. The warning
        // quotes the first and counts the other two, whether too small or too large. 1e150 is
        // still within the range, and -1e-999 becomes zero, which is allowed.
        const auto text = PointsText(
            format, {"0" + sep + "-1e-999" + sep + "5e-324", "1e-151" + sep + "1e151" + sep + "1e150"});
        const auto world = format.parse(text, {});
        EXPECT_EQ(world.Tracks[0].Points[0][1], 0.0) << format.name;  // strtod's underflow to zero is no warning
        const bool json = format.name == std::string("json");
        // The column skips "0", "-1e-999" with its 7 characters, and two separators. For a point
        // list that gives 0 + 2 + 2 + 7 = 11, the place of 5e-324 on its line.
        EXPECT_THAT(world.Warnings,
                    ElementsAre("f:" + std::to_string(json ? 2 : 1) + ":" +
                                std::to_string(std::string(format.before).size() + 2 + 2 * sep.size() + 7) +
                                ": warning: coordinate \"5e-324\" (and 2 more) is nonzero and below 1e-150 in "
                                "magnitude: the host's squared lengths underflow, and the angles it computes from "
                                "them are meaningless"))
            << format.name;
        // Both ends of the range belong to it, for either sign.
        EXPECT_TRUE(format.parse(PointsText(format, {"1e150" + sep + "-1e-150" + sep + "0"}), {}).Warnings.empty());
    }
}

TEST(WorldFileNumbers, AByteOrderMarkIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(host::ParsePointList(mark + "0 0 0\n", "f", "f").Tracks[0].Points.size(), 1u);
    EXPECT_EQ(host::ParseObjWorld(mark + "v 0 0 0\nl 1 1\n", "f").Tracks[0].Points.size(), 1u);
    EXPECT_EQ(host::ParseJsonWorld(mark + "{\"tracks\": [{\"points\": [[0, 0, 0]]}]}", "f").Tracks[0].Points.size(),
              1u);
    // Columns are counted after the mark: its three bytes do not move the first character from
    // column 1.
    EXPECT_EQ(MessageOf([&] { host::ParsePointList(mark + "x 0 0\n", "f", "f"); }), "f:1:1: \"x\" is not a number");
}

TEST(WorldFileNumbers, ProgressIsToldAsALongFileIsRead) {
    for (const auto& format : kFormats) {
        // Long enough for several reports: a point list line has 14 bytes, so 150000 of them make
        // 2.1 MB, and the other formats have longer lines.
        std::vector<std::string> points(150000,
                                        format.name == std::string("json") ? "1.25, 2.5, 3.75" : "1.25 2.5 3.75");
        const std::string text = PointsText(format, points);
        std::vector<std::size_t> reads;
        std::size_t size = 0;
        format.parse(text, [&](std::size_t read, std::size_t all) {
            EXPECT_LE(read, all);
            reads.push_back(read);
            size = all;
        });
        // At least, not equal: the OBJ and JSON entries parse the text with their additions.
        EXPECT_GE(size, text.size());
        // One report for each full step of the text is the least allowed; more are fine as long as
        // they never go back.
        EXPECT_GE(reads.size(), text.size() / host::kProgressStep) << format.name;
        EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end())) << format.name;
        EXPECT_EQ(reads.back(), size) << format.name;  // the end is told, so a progress line can go
    }
}

// Indices count from 1, and a negative one counts back from the newest vertex, so with one vertex
// -1 is valid and -2 is not. An index may only name vertices defined above its line, hence "so
// far" in the messages. A file with no `l` line at all has no place to point at, and its message
// gives the file alone.
TEST(ObjWorldFile, BadFilesNameTheLineAndColumn) {
    const BadFile cases[] = {
        {"v 0 0 0\nv 1 zero 0\n", "m.obj:2:5: \"zero\" is not a number"},
        {"v 0 0\n", "m.obj:1:1: a vertex needs x, y and z"},
        {"v 0 0 0\nv 1 0 0\nl 1 0\n", "m.obj:3:5: vertex 0 is not defined (2 vertices so far)"},
        {"v 0 0 0\nl 1 3\n", "m.obj:2:5: vertex 3 is not defined (1 vertices so far)"},
        {"v 0 0 0\nl 1 -2\n", "m.obj:2:5: vertex -2 is not defined (1 vertices so far)"},
        {"v 0 0 0\nl 1 x\n", "m.obj:2:5: \"x\" is not a vertex index"},
        {"v 0 0 0\n\n  l 1\n", "m.obj:3:3: a polyline needs at least two vertices"},
        {"v 0 0 0\nf 1 1 1\n", "m.obj: no polyline (\"l\" line) to read a track from"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { host::ParseObjWorld(c.text, "m.obj"); }), c.message) << c.text;
}

// The format has no way to mark an open line, so the track is closed without repeating its first
// point. A `#` ends the line wherever it stands, blank lines are skipped, and CR LF endings and a
// leading plus are accepted. The track's name is the third argument, not something read from the
// text.
TEST(PointListFile, OneClosedTrackOfAllPoints) {
    const auto world = host::ParsePointList("# x y z\n0 0 0\n\n  1 0 0   # right\r\n1 1 0\n+1.5 -0 2\n", "ring.xyz",
                                            "ring");
    ASSERT_EQ(world.Tracks.size(), 1u);
    const auto& track = world.Tracks[0];
    EXPECT_EQ(track.Name, "ring");
    EXPECT_TRUE(track.Cyclic);
    EXPECT_THAT(track.Points, ElementsAre(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{1.5, 0, 2}));
    EXPECT_TRUE(world.Warnings.empty());
}

TEST(PointListFile, BadFilesNameTheLine) {
    const BadFile cases[] = {
        {"0 0 0\n1 2\n", "p.txt:2: expected \"x y z\", found 2 values"},
        {"0 0 0\n5\n", "p.txt:2: expected \"x y z\", found 1 value"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "0 0 0\n",
         "p.txt:1:1: \"\\uFEFF0\" is not a number"},  // a second mark shows
        {"0 0 0 1\n", "p.txt:1: expected \"x y z\", found 4 values"},
        {"0 0 0\n\n1 2 3,\n", "p.txt:3:5: \"3,\" is not a number"},
        {"1,5 2 3\n", "p.txt:1:1: \"1,5\" is not a number"},
        {"# nothing\n\n", "p.txt: no points"},
        {"", "p.txt: no points"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { host::ParsePointList(c.text, "p.txt", "p"); }), c.message) << c.text;
}

// The `s` suffix keeps the text after the embedded NUL, which would end a plain literal. Some
// literals are split because a hex escape takes in every hex digit after it: "\x9B2J" would read
// the 2 as part of the escape. In the last case the limit of 3 bytes falls inside the second
// character, so only the first, 2 bytes long, is kept, and the size told is that of the whole
// text.
TEST(MessageText, OutsideTextIsSafeForATerminal) {
    const struct {
        std::string shown;
        std::string expected;
    } cases[] = {
        {host::Quoted("caf\xC3\xA9 \xF0\x9F\x98\x80"), "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},  // UTF-8 stays
        {host::Quoted("\x1B[31m\r\n\t\0\x7F"s), "\"\\x1B[31m\\r\\n\\t\\x00\\x7F\""},
        {host::Quoted("\xC2\x9B"
                      "2J"),
         "\"\\u009B2J\""},                                                                              // a C1 control
        {host::Quoted("\xE2\x82 \xC0\xAF \xED\xA0\x80"), "\"\\xE2\\x82 \\xC0\\xAF \\xED\\xA0\\x80\""},  // not UTF-8
        {host::Quoted("\xEF\xBB\xBF"
                      "0 \xE2\x80\x8B \xE2\x80\xAE \xE2\x80\xA8"),
         "\"\\uFEFF0 \\u200B \\u202E \\u2028\""},                    // unseen
        {host::Printable("C:\\dir\\\"x\x1B"), "C:\\dir\\\"x\\x1B"},  // a path keeps its backslashes
        {host::QuotedShort(std::string(70, 'x')), "\"" + std::string(60, 'x') + "...\" (70 bytes)"},
        {host::QuotedShort("\xC3\xA9\xC3\xA9\xC3\xA9", 3), "\"\xC3\xA9...\" (6 bytes)"},  // never inside a character
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

using WorldFileOnDisk = zan::testing::ScratchFolder;

// The extension is compared without regard to case, and a point list is named after its file
// without the extension. One world takes all three files: tracks add up, the returned handles pick
// out those of one file, and the locale set by the JSON file is still there after the OBJ file,
// which has none.
TEST_F(WorldFileOnDisk, FormatFollowsTheExtension) {
    host::World world;
    const auto fromText = host::LoadWorldFile(Write("Ring.TXT", "0 0 0\n1 0 0\n0 1 0\n"), world);
    const auto fromJson = host::LoadWorldFile(Write("w.json", R"({"tracks": [{"points": []}], "lcid": 1031})"), world);
    const auto fromObj = host::LoadWorldFile(Write("m.obj", "v 0 0 0\nv 1 1 1\nl 1 2\n"), world);
    ASSERT_EQ(fromText.size(), 1u);
    EXPECT_EQ(world.GetTrack(fromText[0]).Name, "Ring");
    EXPECT_EQ(world.GetTrack(fromText[0]).Points.size(), 3u);
    EXPECT_EQ(world.Lcid(), 1031);
    EXPECT_EQ(world.Tracks().size(), 3u);
    EXPECT_FALSE(world.GetTrack(fromObj[0]).Cyclic);
    (void)fromJson;
}

TEST_F(WorldFileOnDisk, UnreadableFilesAreNamed) {
    const auto missing = folder / "missing.json";
    EXPECT_THAT(MessageOf([&] { host::ReadWorldFile(missing); }), HasSubstr(missing.string() + ": cannot open"));
    const auto odd = Write("w.dxf", "");
    EXPECT_EQ(MessageOf([&] { host::ReadWorldFile(odd); }),
              odd.string() + ": unknown kind of world file \".dxf\" (expected .json, .obj, .txt or .xyz)");
}

TEST_F(WorldFileOnDisk, BadFileAddsNothingToTheWorld) {
    host::World world;
    // The first track is valid and the fault lies in the second, so a loader that added tracks
    // while reading would leave one behind.
    const auto bad = Write("w.json", R"({"tracks": [{"points": [[0, 0, 0]]}, {"points": [[0]]}]})");
    EXPECT_THROW(host::LoadWorldFile(bad, world), host::WorldFileError);
    EXPECT_TRUE(world.Tracks().empty());
}

// Reads `v` and `f` lines back: each face as its corners, by group.
std::map<std::string, std::vector<std::vector<Vector3>>> FacesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<Vector3> vertices;
    std::map<std::string, std::vector<std::vector<Vector3>>> faces;
    std::string group, line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string statement;
        words >> statement;
        if (statement == "v") {
            std::string x, y, z;
            words >> x >> y >> z;
            // Coordinates are taken as words and converted by host::ParseDouble, so the exact
            // comparisons rest on its reading of the text. The result is used unchecked: a word
            // that is no number has no place in these files.
            vertices.push_back({*host::ParseDouble(x), *host::ParseDouble(y), *host::ParseDouble(z)});
        } else if (statement == "g") {
            // Reads a single word, so a group name with a space would come back cut short.
            words >> group;
        } else if (statement == "f") {
            auto& face = faces[group].emplace_back();
            // File indices count from 1, over all vertices of the file and not per group. An index
            // of 0 or past the vertices read so far makes at() throw and so fails the test.
            for (int index = 0; words >> index;) face.push_back(vertices.at(static_cast<std::size_t>(index - 1)));
        }
    }
    return faces;
}

class ObjWriting : public WorldFileOnDisk {
protected:
    std::shared_ptr<host::World> world = std::make_shared<host::World>();
    // Built from `world`, which must stay declared above it: members are initialized in the order
    // of declaration.
    host::ReferenceHostServices services{world};

    // Builds a complete group and returns its handle, but does not put it into the world. The
    // caller does that with AddGroupToWorld, and a group left out must not be written.
    zan::EntityHandle GroupOf(const std::string& name, const std::vector<std::vector<Vector3>>& polygons) {
        const auto group = services.CreateGroup(name);
        for (const auto& corners : polygons) {
            const auto polygon = services.CreatePolygon();
            for (const auto& c : corners) services.AddPolygonVertex(polygon, {c[0], c[1], c[2], 0, 0, 100});
            services.CompletePolygon(polygon);
            services.AddPolygonToGroup(polygon, group);
        }
        return group;
    }
};

TEST_F(ObjWriting, FacesReadBackExactlyByGroup) {
    // Values that do not survive rounding to a few digits: a repeating fraction, the smallest
    // subnormal, one near the largest double, and a negative zero. The second polygon is the first
    // with its winding reversed.
    const std::vector<std::vector<Vector3>> loop = {
        {{0.1, 0.2, 0.3}, {1.0 / 3, 1e-300, -0.0}, {123456789.125, -5e-324, 1e308}},
        {{0.1, 0.2, 0.3}, {123456789.125, -5e-324, 1e308}, {1.0 / 3, 1e-300, -0.0}},
    };
    const std::vector<std::vector<Vector3>> other = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    const auto second = GroupOf("Other", other);
    const auto first = GroupOf("Loop_2_Pols", loop);
    const auto outside = GroupOf("Outside", other);
    services.AddGroupToWorld(second, 0);
    services.AddGroupToWorld(first, 0);
    (void)outside;

    const auto file = Write("out.obj", host::WorldToObj(*world));
    const auto faces = FacesOf(file);
    EXPECT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces.at("Loop_2_Pols"), loop);
    EXPECT_EQ(faces.at("Other"), other);
    // The comparison above cannot see this, since -0.0 == 0.0.
    EXPECT_TRUE(std::signbit(faces.at("Loop_2_Pols")[0][1][2]));  // -0 survives

    // FacesOf returns a map sorted by name, which hides the order of the groups in the file, so
    // the lines are read again here.
    std::ifstream in(file);
    std::string header, firstGroup;
    std::getline(in, header);
    EXPECT_EQ(header.front(), '#');
    while (std::getline(in, firstGroup) && firstGroup.rfind("g ", 0) != 0) {
    }
    EXPECT_EQ(firstGroup, "g Other");  // world order, not creation order
}

// A polygon of two corners is no face, so neither group writes an `f` line. The second name is
// built with its length of 11, because it holds a NUL that would otherwise end it before "c\". Its
// backslash is doubled, so it cannot be taken for the start of an escape.
TEST_F(ObjWriting, NamesStayOneWordAndShortPolygonsGetNoFace) {
    const auto group = GroupOf("two words", {{{0, 0, 0}, {1, 0, 0}}});
    services.AddGroupToWorld(group, 0);
    // Control characters escaped as in file errors: no line break, no terminal escape.
    services.AddGroupToWorld(services.CreateGroup(std::string("a\nb\x1b[31m\0c\\", 11)), 0);
    const std::string obj = host::WorldToObj(*world);
    EXPECT_THAT(obj, HasSubstr("g two_words\n"));
    EXPECT_THAT(obj, HasSubstr("\ng a\\nb\\x1B[31m\\x00c\\\\\n"));
    EXPECT_THAT(obj, ::testing::Not(HasSubstr("\nf")));
}

// Importers merge groups of one name: each `g` name differs.
TEST_F(ObjWriting, GroupsOfOneNameGetDistinctNames) {
    for (const char* name : {"A_2_Pols", "A_2_Pols", "A 2_Pols_2", "A_2_Pols"})
        services.AddGroupToWorld(services.CreateGroup(name), 0);
    // The third group is written as "A_2_Pols_2" once its space is replaced, and it keeps that
    // name. The second group must therefore pass over _2 although it comes earlier, and takes _3;
    // the fourth gets _4. Suffixes can only be chosen with the names of all groups in view.
    const std::string obj = host::WorldToObj(*world);
    EXPECT_THAT(obj, HasSubstr("g A_2_Pols\ng A_2_Pols_3\ng A_2_Pols_2\ng A_2_Pols_4\n"));
}

TEST_F(ObjWriting, EachPositionOnceForBothWindingsAndAllGroups) {
    const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    services.AddGroupToWorld(GroupOf("Pair", {{a, b, c}, {a, c, b}, {a, c, d}, {a, d, c}}), 0);
    services.AddGroupToWorld(GroupOf("Other", {{a, b, {0, 0, -0.0}}}), 0);
    // Vertices are numbered by first use across all groups: a, b, c and d become 1 to 4. "Other"
    // uses 1 and 2 again and adds only its third corner, where -0 makes a position distinct from
    // a.
    EXPECT_EQ(host::WorldToObj(*world),
              "# Meshpatch world: 2 groups, 5 positions\n"
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 -0\n"
              "g Pair\nf 1 2 3\nf 1 3 2\nf 1 3 4\nf 1 4 3\n"
              "g Other\nf 1 2 5\n");
}

// One `v` line a text: every NaN of a sign prints alike, while 0 and -0, or
// neighbouring doubles, do not.
TEST_F(ObjWriting, PositionsAreOneExactlyWhenTheirLinesReadAlike) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Setting the lowest bit changes the payload of the NaN but neither its kind nor its sign, so
    // the two differ in their bits and still print as "nan".
    const double otherNan = std::bit_cast<double>(std::bit_cast<std::uint64_t>(nan) | 1);
    const double above = std::nextafter(1.0, 2.0);
    services.AddGroupToWorld(
        GroupOf("A", {{{nan, 0, 0}, {otherNan, 0, 0}, {-nan, 0, 0}}, {{1, 0, 0}, {above, 0, 0}, {1, -0.0, 0}}}), 0);
    EXPECT_EQ(host::WorldToObj(*world),
              "# Meshpatch world: 1 group, 5 positions\n"
              "v nan 0 0\nv -nan 0 0\nv 1 0 0\nv 1.0000000000000002 0 0\nv 1 -0 0\n"
              "g A\nf 1 1 2\nf 3 4 5\n");
}

TEST_F(ObjWriting, ManyPositionsKeepTheirNumbers) {
    std::vector<std::vector<Vector3>> fan;
    // The third coordinate k / 3.0 grows with k, so no two rim points are equal.
    const auto rim = [](int k) { return Vector3{std::cos(k), std::sin(k), k / 3.0}; };
    // Neighbouring triangles share a rim point. The 500 triangles use rim(0) to rim(500), 501
    // points, and the centre makes 502.
    for (int k = 0; k < 500; ++k) fan.push_back({{0, 0, 0}, rim(k), rim(k + 1)});
    services.AddGroupToWorld(GroupOf("Fan", fan), 0);
    const std::string obj = host::WorldToObj(*world);
    EXPECT_THAT(obj, ::testing::StartsWith("# Meshpatch world: 1 group, 502 positions\n"));
    // The count alone would not notice a wrong index; reading the faces back checks that each
    // corner still leads to its own position.
    EXPECT_EQ(FacesOf(Write("fan.obj", obj)).at("Fan"), fan);
}

#ifdef MESHPATCH_ASSIMP
TEST_F(ObjWriting, AssimpReadsTheFile) {
    services.AddGroupToWorld(GroupOf("A", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}), 0);
    services.AddGroupToWorld(GroupOf("B", {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}), 0);
    const auto file = Write("out.obj", host::WorldToObj(*world));
    const auto report = folder / "assimp.txt";
    // The paths are quoted for the shell, and stderr goes into the report along with stdout.
    const std::string command = std::string(MESHPATCH_ASSIMP) + " info \"" + file.string() + "\" > \"" +
                                report.string() + "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("Faces:              3"));
    // Assimp merges equal vertices, so only the faces per group are ours.
    EXPECT_THAT(text, ::testing::ContainsRegex(R"(\(A\): \[[0-9]+ / 0 / 2 \| triangle\])"));
    // The pattern leaves the vertex count open and fixes the number of triangles: two for A, one
    // for B.
    EXPECT_THAT(text, ::testing::ContainsRegex(R"(\(B\): \[[0-9]+ / 0 / 1 \| triangle\])"));
}
#endif

}  // namespace
