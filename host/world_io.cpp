/*
 * Turns OBJ and point-list text into tracks, and a world's groups back into OBJ text. Loading has
 * two stages: the file's extension picks a parser, which builds a complete WorldFile, and only
 * then does AddToWorld touch the world, so a file that fails to parse leaves the world as it was.
 * Both parsers here split their text with ForEachLine and report faults through LineReader, which
 * ends in ThrowFileError. The words they handle are views, so the text must outlive the parsing.
 */
#include "host/world_io.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "host/file_error.hpp"
#include "host/number_text.hpp"

namespace host {

void ThrowFileError(std::string_view file, std::size_t line, std::size_t column, std::string_view fault) {
    std::string message(file);
    if (line != 0)
        message += ':' + std::to_string(line);
    if (line != 0 && column != 0)
        message += ':' + std::to_string(column);
    throw WorldFileError(message + ": " + std::string(fault));
}

// Control characters, quotes and backslashes escaped as in C, so that a name
// read from a file cannot break the message's one line.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character without this cast. With it such bytes are copied unchanged, so UTF-8 names
        // stay intact.
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (code < 0x20 || code == 0x7F) {
            // Room for the backslash, the x, two hex digits and the closing zero: byte 1 becomes
            // \x01.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", code);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

namespace {

// A word of a line and the column (from 1) where it starts.
struct Word {
    // A view into the parsed text, not a copy; NameOf relies on the words of a line lying in one
    // stretch of it.
    std::string_view Text;
    std::size_t Column;
};

// The words of one line up to a '#' comment.
std::vector<Word> WordsOf(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    // The cast keeps negative char values out of std::isspace, which is undefined for them. A
    // carriage return counts as space, so files with CRLF line ends read the same.
    const auto isSpace = [&](std::size_t at) { return std::isspace(static_cast<unsigned char>(line[at])) != 0; };
    while (i < line.size() && line[i] != '#') {
        if (isSpace(i)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        // A '#' also ends a word it touches: "1 2#3" gives "1" and "2".
        while (i < line.size() && line[i] != '#' && !isSpace(i))
            ++i;
        words.push_back({line.substr(start, i - start), start + 1});
    }
    return words;
}

// Runs `onLine(words, lineNumber)` for each line of `text` that has words.
template <class OnLine> void ForEachLine(std::string_view text, OnLine&& onLine) {
    std::size_t number = 0;
    while (!text.empty() || number == 0) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        // Counted before empty lines are dropped, so the numbers in messages match the file.
        ++number;
        const auto words = WordsOf(text.substr(0, end));
        if (!words.empty())
            onLine(words, number);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// Binds a file name and line number to the checks made on that line, so that a fault found deep in
// a parser still names its place.
class LineReader {
public:
    LineReader(std::string_view fileName, std::size_t line) : fileName_(fileName), line_(line) {}

    [[noreturn]] void Fail(std::size_t column, std::string_view fault) const {
        ThrowFileError(fileName_, line_, column, fault);
    }
    double Number(const Word& word) const {
        if (auto value = ParseDouble(word.Text))
            return *value;
        Fail(word.Column, Quoted(word.Text) + " is not a number");
    }
    zan::Vector3 Point(const std::vector<Word>& words, std::size_t first) const {
        // The caller has already checked that three words follow `first`. Braces evaluate left to
        // right, so the leftmost bad coordinate is the one reported.
        return {Number(words[first]), Number(words[first + 1]), Number(words[first + 2])};
    }

private:
    std::string_view fileName_;
    std::size_t line_;
};

// Gathers a file's vertices and tracks across calls. Line must be called in file order, because an
// index can refer only to vertices already read; Finish comes last and moves the tracks out.
class ObjTrackReader {
public:
    explicit ObjTrackReader(std::string_view fileName) : fileName_(fileName) {}

    void Line(const std::vector<Word>& words, std::size_t number) {
        const LineReader line(fileName_, number);
        const std::string_view statement = words[0].Text;
        if (statement == "v") {
            // The statement word plus three coordinates; further words on the line are ignored.
            if (words.size() < 4)
                line.Fail(words[0].Column, "a vertex needs x, y and z");
            vertices_.push_back(line.Point(words, 1));
        } else if (statement == "o" || statement == "g") {
            // A bare `o` or `g` gives an empty name, which drops one still waiting for its
            // polyline.
            pendingName_ = NameOf(words);
        } else if (statement == "l") {
            Polyline(words, line);
        }
    }

    WorldFile Finish() {
        if (tracks_.empty())
            ThrowFileError(fileName_, 0, 0, "no polyline (\"l\" line) to read a track from");
        return {std::move(tracks_), std::nullopt};
    }

private:
    static std::string NameOf(const std::vector<Word>& words) {
        if (words.size() < 2)
            return {};
        // Spans from the start of the first word to the end of the last, so the spacing inside a
        // name such as "Main  loop" survives.
        const char* first = words[1].Text.data();
        const char* last = words.back().Text.data() + words.back().Text.size();
        return std::string(first, last);
    }

    // Resolves to a position from 0 in vertices_. With 4 vertices read, "1" gives 0, "-1" gives 3
    // and "2/7" gives 1; "0", "5" and "-5" are refused.
    std::size_t Index(const Word& word, const LineReader& line) const {
        const std::string_view digits = word.Text.substr(0, word.Text.find('/'));
        long long index = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // from_chars stops at the first foreign character without an error, so the end must be
        // checked too, or "3x" would pass as 3.
        if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty())
            line.Fail(word.Column, Quoted(word.Text) + " is not a vertex index");
        const auto count = static_cast<long long>(vertices_.size());
        if (index == 0 || index > count || -index > count)
            line.Fail(word.Column, "vertex " + std::string(digits) + " is not defined (" +
                                       std::to_string(count) + " vertices so far)");
        return static_cast<std::size_t>(index > 0 ? index - 1 : count + index);
    }

    void Polyline(const std::vector<Word>& words, const LineReader& line) {
        if (words.size() < 3)
            line.Fail(words[0].Column, "a polyline needs at least two vertices");
        std::vector<std::size_t> indices;
        for (std::size_t i = 1; i < words.size(); ++i)
            indices.push_back(Index(words[i], line));
        // Compared after resolving, so different spellings of one vertex still close the track:
        // with 3 vertices, "l 1 2 3 -3" ends on position 0 again and keeps three points.
        const bool closed = indices.front() == indices.back();
        if (closed)
            indices.pop_back();
        // The number counts named tracks as well: an unnamed polyline after one named track
        // becomes "track2".
        Track track{pendingName_.empty() ? "track" + std::to_string(tracks_.size() + 1) : pendingName_, {}, closed};
        for (std::size_t index : indices)
            track.Points.push_back(vertices_[index]);
        tracks_.push_back(std::move(track));
        // A name serves one polyline only; the next without its own gets a numbered name.
        pendingName_.clear();
    }

    std::string_view fileName_;
    std::vector<zan::Vector3> vertices_;
    std::vector<Track> tracks_;
    std::string pendingName_;
};

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        ThrowFileError(file.string(), 0, 0, std::string("cannot open: ") + std::strerror(errno));
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad())
        ThrowFileError(file.string(), 0, 0, "cannot read");
    return std::move(contents).str();
}

std::string ObjName(const std::string& name) {
    if (name.empty())
        return "unnamed";
    std::string safe = Escaped(name);
    // Escaping has already turned tabs and line breaks into visible text, so what remains to
    // replace is plain spaces: "Left lane" becomes "Left_lane", a single OBJ word.
    std::replace_if(safe.begin(), safe.end(), [](unsigned char c) { return std::isspace(c) != 0; }, '_');
    return safe;
}

}  // namespace

WorldFile ParseObjWorld(std::string_view text, std::string_view fileName) {
    ObjTrackReader reader(fileName);
    ForEachLine(text, [&](const std::vector<Word>& words, std::size_t line) { reader.Line(words, line); });
    return reader.Finish();
}

WorldFile ParsePointList(std::string_view text, std::string_view fileName, std::string trackName) {
    Track track{std::move(trackName), {}, true};
    ForEachLine(text, [&](const std::vector<Word>& words, std::size_t number) {
        const LineReader line(fileName, number);
        if (words.size() != 3)
            line.Fail(0, "expected \"x y z\", found " + std::to_string(words.size()) + " values");
        track.Points.push_back(line.Point(words, 0));
    });
    if (track.Points.empty())
        ThrowFileError(fileName, 0, 0, "no points");
    return {{std::move(track)}, std::nullopt};
}

WorldFile ReadWorldFile(const std::filesystem::path& file) {
    const std::string extension = LowerCase(file.extension().string());
    const std::string name = file.string();
    // The extension is matched before reading, so a file of an unknown kind is never opened.
    if (extension == ".json")
        return ParseJsonWorld(ReadText(file), name);
    if (extension == ".obj")
        return ParseObjWorld(ReadText(file), name);
    if (extension == ".txt" || extension == ".xyz")
        return ParsePointList(ReadText(file), name, file.stem().string());
    ThrowFileError(name, 0, 0, "unknown kind of world file " + Quoted(extension) +
                                   " (expected .json, .obj, .txt or .xyz)");
}

std::vector<EntityHandle> AddToWorld(WorldFile contents, World& world) {
    std::vector<EntityHandle> added;
    for (auto& track : contents.Tracks)
        added.push_back(world.AddTrack(std::move(track.Name), std::move(track.Points), track.Cyclic));
    // Without a locale in the file the world's own stays; the tracks are already in when it
    // changes.
    if (contents.Lcid)
        world.SetLcid(*contents.Lcid);
    return added;
}

std::vector<EntityHandle> LoadWorldFile(const std::filesystem::path& file, World& world) {
    return AddToWorld(ReadWorldFile(file), world);
}

std::string WorldToObj(const World& world) {
    const auto groups = world.GroupsInWorld();
    // Positions and faces grow side by side in one pass, because a face line needs its vertex
    // numbers at once while the `v` lines must come first in the output.
    std::string positions;  // each distinct position once, as a `v` line
    std::string faces;      // the `g` and `f` lines that refer to them
    std::unordered_map<std::string, std::size_t> numbers;  // `v` line -> its number from 1
    for (EntityHandle handle : groups) {
        const Group& group = world.GetGroup(handle);
        faces += "g " + ObjName(group.Name) + '\n';
        for (EntityHandle polygon : group.Polygons) {
            const auto& vertices = world.GetPolygon(polygon).Vertices;
            if (vertices.size() < 3) {
                faces += "# polygon " + std::to_string(polygon) + " has " + std::to_string(vertices.size()) +
                         " vertices, no face\n";
                continue;
            }
            faces += 'f';
            for (VertexHandle vertex : vertices) {
                const auto& record = world.GetVertex(vertex).Record;
                std::string line = "v " + ShortestText(record[0]) + ' ' + ShortestText(record[1]) + ' ' +
                                   ShortestText(record[2]) + '\n';
                // The size is taken before the insertion, so the first position gets 1, the next
                // new one 2. A position seen before keeps its number and adds no line; sameness is
                // judged by the written text.
                const auto [entry, isNew] = numbers.try_emplace(line, numbers.size() + 1);
                if (isNew) positions += line;
                faces += ' ' + std::to_string(entry->second);
            }
            faces += '\n';
        }
    }
    return "# Meshpatch world: " + CountOf(groups.size(), "group") + ", " + CountOf(numbers.size(), "position") +
           '\n' + positions + faces;
}

// The file errors' escapes without their quotes, for names written into files.
std::string Escaped(std::string_view text) {
    const std::string quoted = Quoted(text);
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace host
