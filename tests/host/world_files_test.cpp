// Reading worlds from JSON, OBJ and point lists, with the messages a user
// gets for a bad file, and writing the world's groups as OBJ.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/number_text.hpp"
#include "host/world_io.hpp"
#include "tests/support/reference_worlds.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zan::Vector3;

// Feeds small world files in three formats to the host's parsers and checks the tracks that come
// out or the error text, then loads files from a temporary folder and writes a world's groups back
// as OBJ. Tables of BadFile rows go through MessageOf, which turns a WorldFileError into its
// message so that a row is one string comparison; a read that succeeds yields "(no error)" and so
// fails its row, and other exception types pass through. The disk tests share a fixture that owns
// a folder, and the OBJ writing tests build on it with a world filled through the host services.
std::string MessageOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const host::WorldFileError& error) {
        return error.what();
    }
    return "(no error)";
}

// One row of a table: the whole text of a file and the complete message expected for it. Both are
// C strings, so a text with a zero byte in it would end there.
struct BadFile {
    const char* text;
    const char* message;
};

// The second track has no name and gets "track2" from its position, counted from 1; the third has
// no "cyclic" and comes out cyclic. An empty point list is accepted, and so is a track of a single
// point.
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
         "world.json:4: point 2 of track \"A\" has 2 coordinates, expected 3"},
        {"{\"tracks\": [{\"name\": \"A\", \"points\": [\n[0, \"x\", 0]]}]}",
         "world.json:2: coordinate 2 of point 1 of track \"A\" is not a number"},
        {"{\"tracks\": [{\"name\": \"A\", \"points\": [\n[0, 0,\n \"z\"\n]]}]}",
         "world.json:3: coordinate 3 of point 1 of track \"A\" is not a number"},
        {"{\"tracks\": [\n{\"name\": 5, \"points\": []}]}", "world.json:2: the name of track 1 must be a string"},
        {"{\"tracks\": [\n{\"cylic\": true, \"points\": []}]}",
         "world.json:2: unknown key \"cylic\" in track 1"},
        {"{\"tracks\": [{\"name\": \"B\",\n \"cyclic\": 1, \"points\": []}]}",
         "world.json:2: \"cyclic\" of track \"B\" must be true or false"},
        {"{\"tracks\": [{\"name\": \"B\"}]}", "world.json:1: track \"B\" has no \"points\""},
        {"{\"tracks\": {}}", "world.json:1: \"tracks\" must be an array"},
        {"[]", "world.json:1: a world is an object with \"tracks\""},
        {"{\"tracks\": [],\n\"lcid\": \"en\"}",
         "world.json:2: \"lcid\" must be a locale identifier, a whole number from 0"},
        {"{\"tracks\": [],\n\"lcid\": 1.5\n}",
         "world.json:2: \"lcid\" must be a locale identifier, a whole number from 0"},
        // A name from the file is escaped, so that the message stays one line.
        {"{\"tracks\": [{\"name\": \"a\\nb\\\"c\\\\\\u0001\", \"points\": [7]}]}",
         "world.json:1: point 1 of track \"a\\nb\\\"c\\\\\\x01\" must be an array [x, y, z]"},
    };
    // All rows fail at the same source line, so the row's text is added to tell which one it was.
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { host::ParseJsonWorld(c.text, "world.json"); }), c.message) << c.text;
}

TEST(JsonWorldFile, SyntaxErrorsGiveLineAndColumn) {
    EXPECT_THAT(MessageOf([] { host::ParseJsonWorld("{\"tracks\": [\n  {\"points\": [[NaN, 0, 0]]}]}", "w.json"); }),
                HasSubstr("w.json:2:16: invalid JSON: syntax error"));
    // The text ends after 12 characters, and the fault is placed one past them.
    EXPECT_THAT(MessageOf([] { host::ParseJsonWorld("{\"tracks\": [", "w.json"); }),
                HasSubstr("w.json:1:13: invalid JSON:"));
    // Here the column is that of the last digit: 1e400 fills columns 4 to 8. A number too large
    // for a double is an error in JSON, unlike in OBJ files.
    EXPECT_EQ(MessageOf([] { host::ParseJsonWorld("{\"tracks\": [{\"points\":\n [[1e400, 0, 0]]}]}", "w.json"); }),
              "w.json:2:8: invalid JSON: number overflow parsing '1e400'");
}

// Each "l" line makes one track. Coming back to the first index closes it, and the repeated point
// is dropped: "l 1 2 3 4 1" gives four points and a cyclic track, while "l 1/1 2/2" ends elsewhere
// and stays open.
TEST(ObjWorldFile, PolylinesBecomeTracks) {
    const auto world = host::ParseObjWorld(
        "# outlines\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "o Square\n"
        "l 1 2 3 4 1\n"
        "l 1/1 2/2\n"                    // texture indices are skipped
        "g Back  Side\n"
        "l -1 -2 -3 -1\n"                // relative: 4 3 2 4
        "f 1 2 3\nvn 0 0 1\nusemtl x\n",  // other statements are not tracks
        "shapes.obj");
    ASSERT_EQ(world.Tracks.size(), 3u);
    EXPECT_EQ(world.Tracks[0].Name, "Square");
    EXPECT_TRUE(world.Tracks[0].Cyclic);
    EXPECT_THAT(world.Tracks[0].Points,
                ElementsAre(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}));
    // A name serves only the first polyline after it, so this one falls back to its number among
    // the tracks.
    EXPECT_EQ(world.Tracks[1].Name, "track2");
    EXPECT_FALSE(world.Tracks[1].Cyclic);
    EXPECT_EQ(world.Tracks[1].Points.size(), 2u);
    // The name is the rest of the line with both inner spaces kept, not just its first word.
    EXPECT_EQ(world.Tracks[2].Name, "Back  Side");
    EXPECT_TRUE(world.Tracks[2].Cyclic);
    // Four vertices have been read by then, so -1 is vertex 4, -2 is vertex 3 and -3 is vertex 2.
    EXPECT_THAT(world.Tracks[2].Points, ElementsAre(Vector3{0, 1, 0}, Vector3{1, 1, 0}, Vector3{1, 0, 0}));
}

// Words such as nan and inf are taken in either case, a leading plus is allowed, and values out of
// range become infinity or zero instead of an error. 1e999 is above the largest double, about
// 1.8e308, and -1e-999 is too close to zero for the smallest one.
TEST(ObjWorldFile, AcceptsWhatStrtodAccepts) {
    const auto world = host::ParseObjWorld("v nan inf -INF\nv +1.5 1e999 -1e-999\nl 1 2\n", "n.obj");
    ASSERT_EQ(world.Tracks.size(), 1u);
    const auto& points = world.Tracks[0].Points;
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(points[0][0]));
    EXPECT_EQ(points[0][1], std::numeric_limits<double>::infinity());
    EXPECT_EQ(points[0][2], -std::numeric_limits<double>::infinity());
    EXPECT_EQ(points[1][0], 1.5);
    EXPECT_EQ(points[1][1], std::numeric_limits<double>::infinity());
    // Also holds for -0.0, so the sign of the underflowed value is left open.
    EXPECT_EQ(points[1][2], 0.0);
}

// The column is that of the word at fault, or of the statement if the line as a whole is too
// short: "zero" starts at column 5, while the indented "l 1" is reported at column 3. An index may
// only reach vertices read above its line, hence "so far"; 0 is refused because counting starts at
// 1, and -2 because one vertex leaves nothing that far back. A file without polylines has no
// single line to blame, so its message gives none.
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

// The caller passes the track's name as the third argument. Blank lines are skipped, and what
// follows "#" is dropped even behind values, here together with a carriage return.
TEST(PointListFile, OneClosedTrackOfAllPoints) {
    const auto world = host::ParsePointList("# x y z\n0 0 0\n\n  1 0 0   # right\r\n1 1 0\nnan inf -inf\n",
                                            "ring.xyz", "ring");
    ASSERT_EQ(world.Tracks.size(), 1u);
    const auto& track = world.Tracks[0];
    EXPECT_EQ(track.Name, "ring");
    EXPECT_TRUE(track.Cyclic);
    // Asserted rather than expected, because the checks below index up to element 3.
    ASSERT_EQ(track.Points.size(), 4u);
    EXPECT_EQ(track.Points[1], (Vector3{1, 0, 0}));
    EXPECT_TRUE(std::isnan(track.Points[3][0]));
    EXPECT_EQ(track.Points[3][1], std::numeric_limits<double>::infinity());
    EXPECT_EQ(track.Points[3][2], -std::numeric_limits<double>::infinity());
}

// A wrong number of values names only the line, a bad word also its column. Words are split at
// spaces, so "3," is one word starting at column 5, and a comma serves neither as separator nor as
// decimal mark.
TEST(PointListFile, BadFilesNameTheLine) {
    const BadFile cases[] = {
        {"0 0 0\n1 2\n", "p.txt:2: expected \"x y z\", found 2 values"},
        {"0 0 0 1\n", "p.txt:1: expected \"x y z\", found 4 values"},
        {"0 0 0\n\n1 2 3,\n", "p.txt:3:5: \"3,\" is not a number"},
        {"1,5 2 3\n", "p.txt:1:1: \"1,5\" is not a number"},
        {"# nothing\n\n", "p.txt: no points"},
        {"", "p.txt: no points"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { host::ParsePointList(c.text, "p.txt", "p"); }), c.message) << c.text;
}

// A folder of its own for each test, removed afterwards.
class WorldFileOnDisk : public ::testing::Test {
protected:
    // The random number is there so that test processes running side by side do not write into, or
    // remove, each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("meshpatch-host-" + std::to_string(std::random_device{}()));
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the line ends as given; text mode would turn "\n" into "\r\n" on
        // Windows. The stream is a temporary, so the file is closed at the end of this statement,
        // before a reader opens it.
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }
    std::vector<std::string> FolderContents() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The three loads add up in one world, and each returns handles to the tracks it added. The
// extension is matched whatever its case, and a point list takes its track's name from the file
// name without the extension.
TEST_F(WorldFileOnDisk, FormatFollowsTheExtension) {
    host::World world;
    const auto fromText = host::LoadWorldFile(Write("Ring.TXT", "0 0 0\n1 0 0\n0 1 0\n"), world);
    const auto fromJson = host::LoadWorldFile(Write("w.json", R"({"tracks": [{"points": []}], "lcid": 1031})"), world);
    const auto fromObj = host::LoadWorldFile(Write("m.obj", "v 0 0 0\nv 1 1 1\nl 1 2\n"), world);
    ASSERT_EQ(fromText.size(), 1u);
    EXPECT_EQ(world.GetTrack(fromText[0]).Name, "Ring");
    EXPECT_EQ(world.GetTrack(fromText[0]).Points.size(), 3u);
    // The OBJ file loaded after the JSON one brings no locale and leaves this value in place.
    EXPECT_EQ(world.Lcid(), 1031);
    EXPECT_EQ(world.Tracks().size(), 3u);
    EXPECT_FALSE(world.GetTrack(fromObj[0]).Cyclic);
    (void)fromJson;
}

TEST_F(WorldFileOnDisk, UnreadableFilesAreNamed) {
    const auto missing = folder / "missing.json";
    EXPECT_THAT(MessageOf([&] { host::ReadWorldFile(missing); }), HasSubstr(missing.string() + ": cannot open"));
    const auto odd = Write("w.dxf", "");
    // The file exists and is empty, yet the message is about the extension, which decides how a
    // file is read.
    EXPECT_EQ(MessageOf([&] { host::ReadWorldFile(odd); }),
              odd.string() + ": unknown kind of world file \".dxf\" (expected .json, .obj, .txt or .xyz)");
}

// The first track is sound and only the second has a bad point, so a loader that added tracks
// while still reading would leave one behind.
TEST_F(WorldFileOnDisk, BadFileAddsNothingToTheWorld) {
    host::World world;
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
            vertices.push_back({*host::ParseDouble(x), *host::ParseDouble(y), *host::ParseDouble(z)});
        } else if (statement == "g") {
            // One word is enough as the key, because the writer keeps group names to a single
            // word. The group stays in force for the faces that follow until the next "g".
            words >> group;
        } else if (statement == "f") {
            auto& face = faces[group].emplace_back();
            // Indices in the file count from 1, so "f 1 2 3" takes elements 0, 1 and 2. An index
            // beyond the vertices read so far, or 0, makes at() throw.
            for (int index = 0; words >> index;)
                face.push_back(vertices.at(static_cast<std::size_t>(index - 1)));
        }
    }
    return faces;
}

// Members are initialised in the order of their declaration, so the world has to stand before the
// services that are built from it.
class ObjWriting : public WorldFileOnDisk {
protected:
    std::shared_ptr<host::World> world = std::make_shared<host::World>();
    host::ReferenceHostServices services{world};

    // Makes one completed polygon for each list of corners. The group is not yet part of the
    // world; the test adds it with AddGroupToWorld, and the order of those calls is the order in
    // the file.
    zan::EntityHandle GroupOf(const std::string& name, const std::vector<std::vector<Vector3>>& polygons) {
        const auto group = services.CreateGroup(name);
        for (const auto& corners : polygons) {
            const auto polygon = services.CreatePolygon();
            for (const auto& c : corners)
                services.AddPolygonVertex(polygon, {c[0], c[1], c[2], 0, 0, 100});
            services.CompletePolygon(polygon);
            services.AddPolygonToGroup(polygon, group);
        }
        return group;
    }
};

// The coordinates are compared without tolerance, so the writer has to print enough digits to give
// the same double back. Six digits, the default of a stream, would turn 123456789.125 into
// 1.23457e+08.
TEST_F(ObjWriting, FacesReadBackExactlyByGroup) {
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
    // "Outside" was created but not added to the world, so it is not written.
    EXPECT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces.at("Loop_2_Pols"), loop);
    EXPECT_EQ(faces.at("Other"), other);
    // -0.0 == 0.0 holds for doubles, so the comparison of whole faces may not notice a lost sign.
    EXPECT_TRUE(std::signbit(faces.at("Loop_2_Pols")[0][1][2]));  // -0 survives

    std::ifstream in(file);
    std::string header, firstGroup;
    std::getline(in, header);
    EXPECT_EQ(header.front(), '#');
    // rfind with position 0 tests only the start of the line. If no line starts with "g ", the
    // comparison below fails.
    while (std::getline(in, firstGroup) && firstGroup.rfind("g ", 0) != 0) {
    }
    EXPECT_EQ(firstGroup, "g Other");  // world order, not creation order
}

TEST_F(ObjWriting, NamesStayOneWordAndShortPolygonsGetNoFace) {
    const auto group = GroupOf("two words", {{{0, 0, 0}, {1, 0, 0}}});
    services.AddGroupToWorld(group, 0);
    // Control characters escaped as in file errors: no line break, no terminal escape.
    services.AddGroupToWorld(services.CreateGroup(std::string("a\nb\x1b[31m\0c\\", 11)), 0);
    const std::string obj = host::WorldToObj(*world);
    EXPECT_THAT(obj, HasSubstr("g two_words\n"));
    // The name was built with its length, 11, because a plain C string would end at the zero byte.
    // Its own backslash comes out doubled, which keeps it apart from those that begin an escape.
    EXPECT_THAT(obj, HasSubstr("\ng a\\nb\\x1B[31m\\x00c\\\\\n"));
    // The group of the two-corner polygon is still written, only without a face.
    EXPECT_THAT(obj, ::testing::Not(HasSubstr("\nf")));
}

// Positions are numbered at first use, a to d as 1 to 4, and the second group refers back to 1 and
// 2. The corner with z = -0.0 gets a line of its own, although it equals a under ==, so that its
// sign is kept.
TEST_F(ObjWriting, EachPositionOnceForBothWindingsAndAllGroups) {
    const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    services.AddGroupToWorld(GroupOf("Pair", {{a, b, c}, {a, c, b}, {a, c, d}, {a, d, c}}), 0);
    services.AddGroupToWorld(GroupOf("Other", {{a, b, {0, 0, -0.0}}}), 0);
    EXPECT_EQ(host::WorldToObj(*world),
              "# Meshpatch world: 2 groups, 5 positions\n"
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 -0\n"
              "g Pair\nf 1 2 3\nf 1 3 2\nf 1 3 4\nf 1 4 3\n"
              "g Other\nf 1 2 5\n");
}

#ifdef MESHPATCH_ASSIMP
TEST_F(ObjWriting, AssimpReadsTheFile) {
    services.AddGroupToWorld(GroupOf("A", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}), 0);
    services.AddGroupToWorld(GroupOf("B", {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}), 0);
    const auto file = Write("out.obj", host::WorldToObj(*world));
    const auto report = folder / "assimp.txt";
    // The quotes allow for spaces in the paths. "2>&1" stands after the redirection of the output,
    // so that errors land in the report as well.
    const std::string command = std::string(MESHPATCH_ASSIMP) + " info \"" + file.string() + "\" > \"" +
                                report.string() + "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(report);
    // Without the extra parentheses around the first argument this would declare a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two faces in A and one in B.
    EXPECT_THAT(text, HasSubstr("Faces:              3"));
    // Assimp merges equal vertices, so only the faces per group are ours.
    EXPECT_THAT(text, ::testing::ContainsRegex(R"(\(A\): \[[0-9]+ / 0 / 2 \| triangle\])"));
    EXPECT_THAT(text, ::testing::ContainsRegex(R"(\(B\): \[[0-9]+ / 0 / 1 \| triangle\])"));
}
#endif

}  // namespace
