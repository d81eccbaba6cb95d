// The JSON world reader: a small pull parser over the text, read straight
// into tracks, so that a point costs its three numbers and nothing more, and
// every fault names the line and column of the value it refuses.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "host/files/file_error.hpp"
#include "host/files/world_io.hpp"
#include "host/files/world_reading.hpp"
#include "host/framework/number_text.hpp"

namespace host {

namespace {

// JSON text read from the front. Line breaks can only stand in white space
// (a string refuses raw control characters), so skipping white space is
// where lines are counted.
class JsonText {
public:
    // A place to come back to.
    struct Mark {
        // Offset and LineStart are byte positions from 0, while Line counts from 1. A column is
        // Offset - LineStart + 1: on a line that begins at byte 10, byte 14 is column 5.
        std::size_t Offset = 0;
        std::size_t Line = 1;
        std::size_t LineStart = 0;
        // How many arrays and objects are open here. It travels with the mark because Seek may
        // jump back into an object that has since been closed, and Close would then count down
        // from the wrong depth.
        std::size_t Depth = 0;
    };

    // Both views are kept as they are, and Number hands out views into the text, so the text and
    // the file name must outlive the reader.
    JsonText(std::string_view text, std::string_view fileName) : text_(text), fileName_(fileName) {}

    // The first character of the next token, or '\0' at the end.
    char Peek() {
        while (at_.Offset < text_.size()) {
            const char c = text_[at_.Offset];
            if (c == '\n') {
                // A line starts after its '\n'. The '\r' of a CRLF is skipped as white space, so
                // the pair counts as one line break.
                at_.LineStart = at_.Offset + 1;
                ++at_.Line;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return c;
            }
            ++at_.Offset;
        }
        return '\0';
    }
    TextPlace Place() {
        // Skipping first makes the place that of the token itself, not of the white space before
        // it, which may hold line breaks.
        Peek();
        return {at_.Line, at_.Offset - at_.LineStart + 1};
    }
    std::size_t Offset() const { return at_.Offset; }
    Mark Here() {
        Peek();
        return at_;
    }
    void Seek(const Mark& mark) { at_ = mark; }

    [[noreturn]] void Fail(const TextPlace& place, std::string_view fault) const {
        ThrowFileError(fileName_, place.Line, place.Column, fault);
    }
    // At the next token.
    [[noreturn]] void Syntax(std::string_view expected) {
        Peek();
        Expected(expected);
    }

    // `onElement(index)` reads each element of the array that starts here.
    template <class OnElement>
    void Elements(OnElement&& onElement) {
        Open();
        if (Peek() == ']') return Close();
        for (std::size_t index = 0;; ++index) {
            // Text that ends here is refused as lacking a value before the callback can blame the
            // value's type.
            ValueFollows();
            // The callback must read exactly one value and stop right behind it. In "[1,]" the
            // comma is accepted and the callback runs again on the ']', which Skip, for one,
            // refuses as no value.
            onElement(index);
            if (ClosedAfterValue(']', "',' or ']' after an array element")) return;
        }
    }

    // `onMember(key)` reads the value of each member of the object that starts here.
    template <class OnMember>
    void Members(OnMember&& onMember) {
        Open();
        if (Peek() == '}') return Close();
        do {
            // Tested at the top of the loop, this also refuses a trailing comma: after the ',' in
            // {"a":1,} the '}' is no key.
            if (Peek() != '"') Syntax("a key in double quotes");
            const std::string key = String();
            if (Peek() != ':') Syntax("':' after a key");
            ++at_.Offset;
            ValueFollows();
            // The reader has passed the key by now, so a callback that asks for the place, even to
            // refuse the key, gets that of the value.
            onMember(key);
        } while (!ClosedAfterValue('}', "',' or '}' after an object member"));
    }

    // The string that starts here, its escapes decoded.
    std::string String() {
        // The caller must have seen the '"' with Peek; the character is skipped without another
        // look.
        ++at_.Offset;  // the opening quote
        std::string value;
        while (true) {
            const std::size_t start = at_.Offset;
            while (at_.Offset < text_.size() && IsPlain(text_[at_.Offset])) ++at_.Offset;
            // Plain characters are copied a run at a time. The loop then handles the one that
            // ended the run: the closing quote, an escape, a control character or a longer UTF-8
            // character.
            value.append(text_.substr(start, at_.Offset - start));
            if (at_.Offset == text_.size()) Expected("'\"' to end the string");
            const char c = text_[at_.Offset];
            if (c == '"') {
                ++at_.Offset;
                return value;
            }
            if (c == '\\')
                Escape(value);
            else if (static_cast<unsigned char>(c) < 0x20)
                Expected("no control character in a string");
            else
                Utf8Character(value);
        }
    }

    // The number that starts here, and its text.
    std::pair<double, std::string_view> Number() {
        // The grammar is checked by hand because from_chars also takes forms that JSON forbids,
        // such as "01" and "1.". The caller must have peeked, so that the offset stands on the '-'
        // or the first digit.
        const std::size_t start = at_.Offset;
        const auto digits = [&] {
            const std::size_t from = at_.Offset;
            while (at_.Offset < text_.size() && text_[at_.Offset] >= '0' && text_[at_.Offset] <= '9') ++at_.Offset;
            return at_.Offset - from;
        };
        const auto skip = [&](char c) {
            const bool there = at_.Offset < text_.size() && text_[at_.Offset] == c;
            // Adds 1 or 0, so the reader stays put when the character is not there and the caller
            // can try another.
            at_.Offset += there;
            return there;
        };
        skip('-');
        const std::size_t integerStart = at_.Offset;
        const std::size_t integerDigits = digits();
        if (integerDigits == 0) NumberFault(start, "a digit");
        // A lone 0 passes, as in "0.5", where the integer part has one digit; "01" has two and is
        // refused.
        if (integerDigits > 1 && text_[integerStart] == '0') NumberFault(start, "no digit after a leading 0");
        if (skip('.') && digits() == 0) NumberFault(start, "a digit after the '.'");
        if (skip('e') || skip('E')) {
            if (!skip('+')) skip('-');
            if (digits() == 0) NumberFault(start, "a digit in the exponent");
        }
        // What follows the number is not judged here: for "12x" this gives 12 and leaves the 'x'
        // for ClosedAfterValue to refuse.
        const std::string_view number = text_.substr(start, at_.Offset - start);
        double value = 0.0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        // Out of range: strtod's infinity or tiny value, which the checks of the coordinates judge.
        if (ec != std::errc{}) value = ParseDouble(number).value_or(0.0);
        return {value, number};
    }

    // Reads the value that starts here and forgets it.
    void Skip() {
        // The skipped value is still checked as JSON, nested values included. The recursion goes
        // through Members and Elements, so the depth limit in Open bounds it.
        const char c = Peek();
        if (c == '{')
            Members([this](const std::string&) { Skip(); });
        else if (c == '[')
            Elements([this](std::size_t) { Skip(); });
        else if (c == '"')
            String();
        else if (c == '-' || (c >= '0' && c <= '9'))
            Number();
        else if (!Literal("true") && !Literal("false") && !Literal("null"))
            Syntax("a value");
    }

    std::optional<bool> Boolean() {
        if (Literal("true")) return true;
        if (Literal("false")) return false;
        return std::nullopt;
    }

    // True and past it when `word` starts here.
    bool Literal(std::string_view word) {
        Peek();
        // Only the start is compared: "trueish" matches "true", and the 'i' left over fails where
        // a ',' or a closing bracket is due. On a mismatch only white space has been passed, so
        // another word can be tried.
        if (text_.substr(at_.Offset, word.size()) != word) return false;
        at_.Offset += word.size();
        return true;
    }

private:
    // At the character under the reader, inside a token.
    [[noreturn]] void Expected(std::string_view expected) const {
        const std::string found = at_.Offset >= text_.size() ? "the end of the text"
                                                             : QuotedShort(text_.substr(at_.Offset, 1));
        Fail({at_.Line, at_.Offset - at_.LineStart + 1},
             "invalid JSON: expected " + std::string(expected) + ", found " + found);
    }

    // One unsigned comparison covers both ends: a character below 0x20 wraps round to a huge
    // value, and a byte from 0x80 up gives at least 0x60. 'A' (0x41) gives 0x21 and is plain.
    static bool IsPlain(char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) - 0x20u < 0x60u; }

    void Open() {
        // Checked before counting, so exactly kJsonDepthLimit levels may be open at once.
        // Elements, Members and Skip call one another for nested values, and this is what keeps
        // deep nesting from exhausting the stack.
        if (at_.Depth == kJsonDepthLimit)
            Fail(Place(), "nested deeper than " + std::to_string(kJsonDepthLimit) + " arrays and objects");
        ++at_.Depth;
        ++at_.Offset;
    }
    void Close() {
        --at_.Depth;
        ++at_.Offset;
    }
    void ValueFollows() {
        if (Peek() == '\0') Syntax("a value");
    }
    // Past `close` and true, or past the ',' before the next value and false.
    bool ClosedAfterValue(char close, std::string_view expected) {
        const char c = Peek();
        if (c == close) {
            Close();
            return true;
        }
        if (c != ',') Syntax(expected);
        ++at_.Offset;
        return false;
    }

    // At the number's start, naming what it found where.
    [[noreturn]] void NumberFault(std::size_t start, std::string_view expected) {
        // Two positions go into one message: the character found is the one under the reader,
        // while the column is the number's start. Both lie on one line, since a number holds no
        // line break.
        const std::string found = at_.Offset >= text_.size() ? "the end of the text"
                                                             : QuotedShort(text_.substr(at_.Offset, 1));
        Fail({at_.Line, start - at_.LineStart + 1},
             "invalid JSON: expected " + std::string(expected) + " in the number, found " + found);
    }

    void Escape(std::string& value) {
        // Pairs of an escape letter and the character it stands for. The loop steps by two, so
        // only letters are compared: 'n' is matched and the '\n' after it appended.
        static constexpr std::string_view kSimple = "\"\"\\\\//b\bf\fn\nr\rt\t";
        ++at_.Offset;
        const char c = at_.Offset < text_.size() ? text_[at_.Offset] : '\0';
        for (std::size_t i = 0; i < kSimple.size(); i += 2) {
            if (kSimple[i] == c) {
                value += kSimple[i + 1];
                ++at_.Offset;
                return;
            }
        }
        if (c != 'u') Expected("an escape letter after the backslash");
        ++at_.Offset;
        std::uint32_t code = Hex4();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (!Literal("\\u")) Expected("the second half of a surrogate pair");
            const std::uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Expected("the second half of a surrogate pair");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            Expected("a surrogate pair's first half before its second");
        }
        AppendUtf8(value, code);
    }
    std::uint32_t Hex4() {
        std::uint32_t code = 0;
        const auto [end, ec] = std::from_chars(text_.data() + at_.Offset,
                                               text_.data() + std::min(at_.Offset + 4, text_.size()), code, 16);
        if (ec != std::errc{} || end != text_.data() + at_.Offset + 4) Expected("four hexadecimal digits after \\u");
        at_.Offset += 4;
        return code;
    }
    static void AppendUtf8(std::string& value, std::uint32_t code) {
        const auto byte = [&](std::uint32_t b) { value += static_cast<char>(b); };
        if (code < 0x80) {
            byte(code);
        } else if (code < 0x800) {
            // The lead byte takes the high bits and each later byte six more: 0xE9 becomes 0xC3
            // 0xA9.
            byte(0xC0 | (code >> 6));
            byte(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            byte(0xE0 | (code >> 12));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        } else {
            byte(0xF0 | (code >> 18));
            byte(0x80 | ((code >> 12) & 0x3F));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        }
    }
    void Utf8Character(std::string& value) {
        // A length of 0 means that no valid character starts here, and the text is refused;
        // otherwise its bytes are copied unchanged.
        const std::size_t length = Utf8CharacterLength(text_.substr(at_.Offset));
        if (length == 0) Expected("UTF-8 text");
        value += text_.substr(at_.Offset, length);
        at_.Offset += length;
    }

    std::string_view text_;
    std::string_view fileName_;
    Mark at_;
};

// Turns the parser's callbacks into a WorldFile in one pass, going back only for track members
// that come before the track's name. Each fault throws, so no partly read world is returned.
class JsonWorldReader {
public:
    JsonWorldReader(std::string_view text, std::string_view fileName, const ReadingProgress& progress)
        : json_(text, fileName), check_(fileName), ticker_(progress, text.size()) {}

    WorldFile Read() {
        // Kept from the start because a missing "tracks" shows only after the whole object is
        // read, and the fault should point at the object.
        const TextPlace root = json_.Place();
        if (json_.Peek() == '\0') json_.Syntax("a world, an object with \"tracks\"");
        if (json_.Peek() != '{') json_.Fail(root, "a world is an object with \"tracks\"");
        WorldFile world;
        bool hasTracks = false;
        std::vector<std::string> keys;
        json_.Members([&](const std::string& key) {
            RefuseTwice(keys, key, "the world");
            if (key == "tracks") {
                hasTracks = true;
                ReadTracks(world.Tracks);
            } else if (key == "lcid") {
                world.Lcid = ReadLcid();
            } else {
                json_.Fail(json_.Place(), "unknown key " + Quoted(key) + " in the world");
            }
        });
        // Members stops behind the closing '}', so a second value after the world would otherwise
        // go unnoticed.
        if (json_.Peek() != '\0') json_.Syntax("the end of the text after the world");
        if (!hasTracks) json_.Fail(root, "a world is an object with \"tracks\"");
        world.Warnings = check_.Warnings();
        ticker_.Done();
        return world;
    }

private:
    void RefuseTwice(std::vector<std::string>& keys, const std::string& key, std::string_view owner) {
        // The keys seen so far are searched one by one; unknown keys are refused, so the list
        // stays short.
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            json_.Fail(json_.Place(), "key " + Quoted(key) + " twice in " + std::string(owner));
        keys.push_back(key);
    }

    void ReadTracks(std::vector<Track>& tracks) {
        if (json_.Peek() != '[') json_.Fail(json_.Place(), "\"tracks\" must be an array");
        json_.Elements([&](std::size_t index) { tracks.push_back(ReadTrack(index + 1)); });
    }

    std::int32_t ReadLcid() {
        const TextPlace place = json_.Place();
        const char c = json_.Peek();
        // -1 stands for every refused form, so that one check below reports them all. "1033" is
        // taken, while "1033.5" and "1e3" leave characters behind the integer and stay at -1.
        std::int64_t lcid = -1;
        if (c == '-' || (c >= '0' && c <= '9')) {
            const std::string_view text = json_.Number().second;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), lcid);
            if (ec != std::errc{} || end != text.data() + text.size()) lcid = -1;
        } else {
            // Reading past a value of the wrong type first lets broken JSON be reported as such.
            json_.Skip();
        }
        if (lcid < 0 || lcid > std::numeric_limits<std::int32_t>::max())
            json_.Fail(place, "\"lcid\" must be a locale identifier, a whole number from 0");
        return static_cast<std::int32_t>(lcid);
    }

    // A track's "cyclic" and "points" name the track in their messages, so
    // when they come before its "name" they are read once the name is known.
    Track ReadTrack(std::size_t number) {
        const TextPlace place = json_.Place();
        const std::string numbered = "track " + std::to_string(number);
        if (json_.Peek() != '{') json_.Fail(place, numbered + " must be an object");
        // These defaults hold for members left out: a track without "cyclic" is closed, and the
        // third track without a name is "track3".
        Track track{"track" + std::to_string(number), {}, true};
        bool named = false;
        std::vector<std::string> keys;
        std::vector<std::pair<std::string, JsonText::Mark>> later;
        json_.Members([&](const std::string& key) {
            RefuseTwice(keys, key, numbered);
            if (key == "name") {
                if (json_.Peek() != '"') json_.Fail(json_.Place(), "the name of " + numbered + " must be a string");
                track.Name = json_.String();
                named = true;
            } else if (key != "cyclic" && key != "points") {
                json_.Fail(json_.Place(), "unknown key " + Quoted(key) + " in " + numbered);
            } else if (named) {
                ReadMember(key, track);
            } else {
                // The mark is taken at the value, before Skip moves on. Once a name is known,
                // members are read directly, so only those before it are gone over twice.
                later.emplace_back(key, json_.Here());
                json_.Skip();
            }
        });
        // The deferred members lie before this point, so the reader must return here afterwards,
        // or the caller would go on from the middle of the track.
        const JsonText::Mark end = json_.Here();
        for (const auto& [key, mark] : later) {
            json_.Seek(mark);
            ReadMember(key, track);
        }
        json_.Seek(end);
        // Looks for the key, not for points, so an empty "points" array is accepted.
        if (std::find(keys.begin(), keys.end(), "points") == keys.end())
            json_.Fail(place, "track " + Quoted(track.Name) + " has no \"points\"");
        return track;
    }

    void ReadMember(const std::string& key, Track& track) {
        const std::string named = "track " + Quoted(track.Name);
        if (key == "cyclic") {
            const TextPlace place = json_.Place();
            const std::optional<bool> cyclic = json_.Boolean();
            if (!cyclic) json_.Fail(place, "\"cyclic\" of " + named + " must be true or false");
            track.Cyclic = *cyclic;
            return;
        }
        if (json_.Peek() != '[') json_.Fail(json_.Place(), "\"points\" of " + named + " must be an array of [x, y, z]");
        json_.Elements([&](std::size_t index) {
            ticker_.At(json_.Offset());
            track.Points.push_back(ReadPoint("point " + std::to_string(index + 1) + " of " + named));
        });
    }

    zan::Vector3 ReadPoint(const std::string& point) {
        const TextPlace place = json_.Place();
        if (json_.Peek() != '[') json_.Fail(place, point + " must be an array [x, y, z]");
        zan::Vector3 coordinates{};
        std::size_t count = 0;
        std::optional<std::pair<std::size_t, TextPlace>> notANumber;
        json_.Elements([&](std::size_t axis) {
            ++count;
            const TextPlace at = json_.Place();
            const char c = json_.Peek();
            // Once a fault is certain the rest is only skipped, which still counts the
            // coordinates. The test of axis also keeps the index into the vector below 3.
            if (axis >= 3 || notANumber) {
                json_.Skip();
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                const auto [value, text] = json_.Number();
                coordinates[axis] = check_.Take(value, text, at);
            } else {
                notANumber.emplace(axis, at);
                json_.Skip();
            }
        });
        // The count is judged first: [1, "a"] is refused for having 2 coordinates, and [1, "a", 3]
        // for coordinate 2, at that value's own place.
        if (count != 3) json_.Fail(place, point + " has " + std::to_string(count) + " coordinates, expected 3");
        if (notANumber)
            json_.Fail(notANumber->second,
                       "coordinate " + std::to_string(notANumber->first + 1) + " of " + point + " is not a number");
        return coordinates;
    }

    JsonText json_;
    CoordinateCheck check_;
    ProgressTicker ticker_;
};

}  // namespace

WorldFile ParseJsonWorld(std::string_view text, std::string_view fileName, const ReadingProgress& progress) {
    return JsonWorldReader(WithoutByteOrderMark(text), fileName, progress).Read();
}

}  // namespace host
