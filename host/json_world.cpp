// The JSON world reader. nlohmann's DOM knows no positions, so the SAX pass
// that builds it also notes where each value starts, by JSON pointer, and
// the checks below name the line of the value they refuse.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <regex>

#include <nlohmann/json.hpp>

#include "host/file_error.hpp"
#include "host/world_io.hpp"

namespace host {

namespace {

using Json = nlohmann::json;

// Lets the SAX handler see how far the parser has read.
class ReadingPosition {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // Copies share the same furthest pointer, so progress is recorded whichever copy the parser
    // advances.
    ReadingPosition(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
    reference operator*() const { return *at_; }
    // Stores the position after the character just passed. Once the first character is consumed,
    // the distance from the start of the text is 1, which makes it a count of characters read.
    ReadingPosition& operator++() {
        *furthest_ = ++at_;
        return *this;
    }
    ReadingPosition operator++(int) {
        ReadingPosition before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const ReadingPosition& a, const ReadingPosition& b) { return a.at_ == b.at_; }

private:
    const char* at_;
    const char** furthest_;
};

// Escapes a key for use in a JSON pointer: a/b~c becomes a~1b~0c. Without this the key "a/b" would
// share a pointer with the key "b" inside "a", and a fault could be given the wrong line.
std::string PointerToken(std::string_view key) {
    std::string token;
    for (char c : key)
        token += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return token;
}

// Builds the DOM and the line of each value, keyed by JSON pointer.
class PositionedDomBuilder {
public:
    // Holds a view of the text and the address of the reader's position, so both must outlive the
    // builder.
    PositionedDomBuilder(Json& root, std::string_view text, const char** furthest)
        : dom_(root), text_(text), furthest_(furthest) {}

    // Value events note their line and then go on to the DOM parser. Value returns true, so the
    // outcome is the DOM parser's.
    bool null() { return Value(0) && dom_.null(); }
    bool boolean(bool value) { return Value(0) && dom_.boolean(value); }
    // Numbers end only when the parser has read one character past them.
    bool number_integer(Json::number_integer_t value) { return Value(1) && dom_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Value(1) && dom_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const std::string& text) {
        return Value(1) && dom_.number_float(value, text);
    }
    bool string(std::string& value) { return Value(0) && dom_.string(value); }
    bool binary(Json::binary_t& value) { return Value(0) && dom_.binary(value); }
    // The object's own line is noted before its frame is pushed, because its pointer ends at the
    // parent. Pushing first would file it as a member of itself.
    bool start_object(std::size_t size) {
        Value(0);
        frames_.push_back({false, 0, {}});
        return dom_.start_object(size);
    }
    // Overwrites the previous member's name in the innermost frame, so that the value that follows
    // is filed under this key.
    bool key(std::string& name) {
        frames_.back().Key = name;
        return dom_.key(name);
    }
    bool end_object() {
        frames_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t size) {
        Value(0);
        frames_.push_back({true, 0, {}});
        return dom_.start_array(size);
    }
    bool end_array() {
        frames_.pop_back();
        return dom_.end_array();
    }
    // Kept here instead of being passed to the DOM parser, which would throw by default. Returning
    // false makes sax_parse return false, and ParseJsonWorld then builds the message.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        errorAt_ = position;
        error_ = error.what();
        return false;
    }

    // Where the parser gave up (characters read, from 1) and what it said.
    std::size_t ErrorAt() const { return errorAt_; }
    const std::string& Error() const { return error_; }
    // Gives 0 for a pointer that was not noted; real lines count from 1.
    std::size_t LineOf(const std::string& pointer) const {
        auto found = lines_.find(pointer);
        return found == lines_.end() ? 0 : found->second;
    }

private:
    // One open array or object around the current value. An array uses Next, the number of its
    // elements begun so far; an object uses Key, the member being read.
    struct Frame {
        bool Array;
        std::size_t Next;
        std::string Key;
    };

    // Notes where the value that starts now lies; `lookahead` characters
    // read past its end do not count.
    bool Value(std::size_t lookahead) {
        std::string pointer;
        // Walks from the outermost frame inwards. For the third point of the first track the steps
        // are /tracks, /0, /points and /2.
        for (auto& frame : frames_) {
            // Only the innermost array advances, since the new value is its next element. An outer
            // array has already counted the element being read, so a Next of 1 there means index
            // 0.
            const bool current = &frame == &frames_.back();
            pointer += '/' + (frame.Array ? std::to_string(current ? frame.Next++ : frame.Next - 1)
                                          : PointerToken(frame.Key));
        }
        lines_.emplace(std::move(pointer), LineAt(*furthest_ - text_.data() - lookahead));
        return true;
    }
    // Counts the newlines before the last character of the offset. In {, newline, "lcid": true the
    // value ends at offset 14, so 13 characters are scanned, one newline is found and the line is
    // 2. The scan resumes where the last call stopped, which works because values arrive in text
    // order and keeps the parse to one pass.
    std::size_t LineAt(std::ptrdiff_t offset) {
        // An offset of 0 would give -1 and wrap to a huge unsigned number without the clamp.
        const auto end = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset - 1, 0));
        for (; scanned_ < end && scanned_ < text_.size(); ++scanned_)
            line_ += text_[scanned_] == '\n';
        return line_;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::string_view text_;
    const char** furthest_;
    std::vector<Frame> frames_;
    std::map<std::string, std::size_t> lines_;
    // Moves together with line_, which is 1 plus the number of newlines in the first scanned_
    // characters.
    std::size_t scanned_ = 0;
    std::size_t line_ = 1;
    std::size_t errorAt_ = 0;
    std::string error_;
};

// A value of the DOM with its pointer, so that a check can name its line.
struct Located {
    // Refers into the DOM, so a Located must not outlive the root it came from.
    const Json& Value;
    std::string Pointer;

    Located operator[](std::size_t index) const { return {Value[index], Pointer + '/' + std::to_string(index)}; }
    // Value is const, so looking up a missing key is undefined behaviour and inserts nothing.
    // Callers test contains first or take the key from the object itself.
    Located operator[](const std::string& key) const { return {Value[key], Pointer + '/' + PointerToken(key)}; }
};

class JsonWorldChecker {
public:
    JsonWorldChecker(std::string_view fileName, const PositionedDomBuilder& positions)
        : fileName_(fileName), positions_(positions) {}

    // Checks from the root downwards and ends at the first fault, because Fail does not return. A
    // missing "lcid" leaves the default of WorldFile in place.
    WorldFile Read(const Located& root) const {
        if (!root.Value.is_object() || !root.Value.contains("tracks"))
            Fail(root, "a world is an object with \"tracks\"");
        RefuseUnknownKeys(root, {"tracks", "lcid"}, "the world");
        WorldFile world;
        if (root.Value.contains("lcid"))
            world.Lcid = ReadLcid(root["lcid"]);
        const Located tracks = root["tracks"];
        if (!tracks.Value.is_array())
            Fail(tracks, "\"tracks\" must be an array");
        // Messages and default names count tracks from 1, pointers from 0: track 1 lies at
        // /tracks/0.
        for (std::size_t i = 0; i < tracks.Value.size(); ++i)
            world.Tracks.push_back(ReadTrack(tracks[i], i + 1));
        return world;
    }

private:
    // The column is passed as 0, since only lines are recorded for values.
    [[noreturn]] void Fail(const Located& at, std::string_view fault) const {
        ThrowFileError(fileName_, positions_.LineOf(at.Pointer), 0, fault);
    }

    // Refusing unknown keys turns a misspelt optional key, such as "cylic", into an error where
    // the default would otherwise be used silently. The DOM keeps keys sorted, so of several
    // unknown ones the alphabetically first is named.
    void RefuseUnknownKeys(const Located& object, std::initializer_list<std::string_view> known,
                           std::string_view owner) const {
        for (const auto& [key, value] : object.Value.items())
            if (std::find(known.begin(), known.end(), key) == known.end())
                Fail(object[key], "unknown key " + Quoted(key) + " in " + std::string(owner));
    }

    std::int32_t ReadLcid(const Located& lcid) const {
        // Checked as 64 bits before narrowing, so 2147483648 is refused and does not wrap.
        // Unsigned values from 2^63 up turn negative in the conversion and fail the lower bound.
        if (!lcid.Value.is_number_integer() || lcid.Value.get<std::int64_t>() < 0 ||
            lcid.Value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            Fail(lcid, "\"lcid\" must be a locale identifier, a whole number from 0");
        return lcid.Value.get<std::int32_t>();
    }

    Track ReadTrack(const Located& at, std::size_t number) const {
        const std::string numbered = "track " + std::to_string(number);
        if (!at.Value.is_object())
            Fail(at, numbered + " must be an object");
        RefuseUnknownKeys(at, {"name", "cyclic", "points"}, numbered);
        // Defaults for the optional members: a second track without them is called "track2" and is
        // cyclic.
        Track track{"track" + std::to_string(number), {}, true};
        if (at.Value.contains("name")) {
            if (!at.Value["name"].is_string())
                Fail(at["name"], "the name of " + numbered + " must be a string");
            track.Name = at.Value["name"].get<std::string>();
        }
        // Messages from here on can use the name, which has now been checked; the earlier ones
        // have only the number.
        const std::string named = "track " + Quoted(track.Name);
        if (at.Value.contains("cyclic")) {
            if (!at.Value["cyclic"].is_boolean())
                Fail(at["cyclic"], "\"cyclic\" of " + named + " must be true or false");
            track.Cyclic = at.Value["cyclic"].get<bool>();
        }
        // The one member that must be present. It may be an empty array, which gives a track
        // without points.
        if (!at.Value.contains("points"))
            Fail(at, named + " has no \"points\"");
        const Located points = at["points"];
        if (!points.Value.is_array())
            Fail(points, "\"points\" of " + named + " must be an array of [x, y, z]");
        for (std::size_t i = 0; i < points.Value.size(); ++i)
            track.Points.push_back(ReadPoint(points[i], "point " + std::to_string(i + 1) + " of " + named));
        return track;
    }

    zan::Vector3 ReadPoint(const Located& at, const std::string& point) const {
        if (!at.Value.is_array())
            Fail(at, point + " must be an array [x, y, z]");
        // Checked before the loop, which relies on indices 0 to 2 being there. Whole and
        // fractional numbers both become doubles, so [1, 2.5, 0] is accepted.
        if (at.Value.size() != 3)
            Fail(at, point + " has " + std::to_string(at.Value.size()) + " coordinates, expected 3");
        zan::Vector3 coordinates{};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            if (!at.Value[axis].is_number())
                Fail(at[axis], "coordinate " + std::to_string(axis + 1) + " of " + point + " is not a number");
            coordinates[axis] = at.Value[axis].get<double>();
        }
        return coordinates;
    }

    std::string_view fileName_;
    // Consulted after parsing has finished, so the builder must outlive the checker.
    const PositionedDomBuilder& positions_;
};

// nlohmann's "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
// as "file:3:7: invalid JSON: syntax error ...", placed by the characters read.
[[noreturn]] void ThrowSyntaxError(std::string_view fileName, std::string_view text, std::size_t charactersRead,
                                   const std::string& message) {
    // The position part is optional because some messages, such as the one for a number overflow,
    // carry only the identifier. The position is dropped as line and column are passed separately.
    static const std::regex prefix(R"(^\[json\.exception\.[a-z_]+\.[0-9]+\] (parse error at line [0-9]+, column [0-9]+: )?)");
    // The parser also counts its attempt to read past the end, so at a premature end the count can
    // be one more than the text holds.
    const std::string_view read = text.substr(0, std::min(charactersRead, text.size()));
    const std::size_t lineStart = read.rfind('\n') == std::string_view::npos ? 0 : read.rfind('\n') + 1;
    const auto line = static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n')) + 1;
    ThrowFileError(fileName, line, charactersRead - lineStart, "invalid JSON: " + std::regex_replace(message, prefix, ""));
}

}  // namespace

// Parses the whole text before checking its content, so a syntax error is reported ahead of a
// wrong value on an earlier line.
WorldFile ParseJsonWorld(std::string_view text, std::string_view fileName) {
    Json root;
    // The iterators advance it and the builder reads it at each value, which is how a line can be
    // noted during the parse.
    const char* furthest = text.data();
    PositionedDomBuilder builder(root, text, &furthest);
    const bool parsed = Json::sax_parse(ReadingPosition(text.data(), &furthest),
                                        ReadingPosition(text.data() + text.size(), &furthest), &builder);
    if (!parsed)
        ThrowSyntaxError(fileName, text, builder.ErrorAt(), builder.Error());
    // The empty pointer is the one under which the builder files the outermost value, as no frame
    // is open then.
    return JsonWorldChecker(fileName, builder).Read({root, ""});
}

}  // namespace host
