/*
 * Builds the text of file errors and escapes outside text for messages. EscapedText walks the
 * bytes once and asks Utf8CharacterLength, at each byte from 0x80 up, whether a well-formed
 * character starts there; Escaped and Printable differ only in the treatment of quotes and
 * backslashes. FileMessage and QuotedShort cut the raw text before escaping it, so an escape is
 * never split, and the limits count input bytes, not the longer escaped output.
 */
#include "host/files/file_error.hpp"

#include <cstdio>

#include "host/files/world_io.hpp"

namespace host {

std::size_t Utf8CharacterLength(std::string_view text) {
    // Past the end a byte reads as 0, which no continuation range accepts, so a character cut off
    // by the end of the text gives 0.
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        return byte(i) >= low && byte(i) <= high;
    };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte is narrowed after two leads: below 0xA0 after 0xE0 would be an overlong
        // form, above 0x9F after 0xED a surrogate.
        const bool second = lead == 0xE0   ? continuation(1, 0xA0)
                            : lead == 0xED ? continuation(1, 0x80, 0x9F)
                                           : continuation(1);
        return second && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // Likewise, below 0x90 after 0xF0 is overlong, and above 0x8F after 0xF4 lies beyond
        // U+10FFFF.
        const bool second = lead == 0xF0   ? continuation(1, 0x90)
                            : lead == 0xF4 ? continuation(1, 0x80, 0x8F)
                                           : continuation(1);
        return second && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

namespace {

std::string HexEscape(const char* format, unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, code);
    return escape;
}

// The code point of a well-formed UTF-8 character of `length` bytes.
unsigned CodePoint(std::string_view character, std::size_t length) {
    // Indexed by length, the masks keep the lead byte's payload bits. For C2 85, 0x02 shifted by 6
    // and joined with 0x05 gives 0x85.
    static constexpr unsigned kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    unsigned code = static_cast<unsigned char>(character[0]) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(character[i]) & 0x3F);
    return code;
}

// Characters that show nothing, or turn or break the line around them: a
// byte-order mark, zero-width spaces and joiners, direction marks and
// overrides, line and paragraph separators.
bool IsInvisible(unsigned code) {
    return code == 0x00AD || code == 0x061C || code == 0x180E || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF ||
           (code >= 0xFFF9 && code <= 0xFFFB);
}

// Control characters as in C, a C1 control as \u0085, an invisible character
// as \uFEFF, bytes that are not UTF-8 as \xFF; with `quotes`, also a
// backslash before '"' and '\\'.
std::string EscapedText(std::string_view text, bool quotes) {
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto code = static_cast<unsigned char>(c);
        if (quotes && (c == '"' || c == '\\')) {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (code < 0x20 || code == 0x7F) {
            escaped += HexEscape("\\x%02X", code);
        } else if (code < 0x80) {
            escaped += c;
        } else if (const std::size_t length = Utf8CharacterLength(text.substr(i)); length == 0) {
            // Only this one byte is consumed, so a broken sequence is escaped byte by byte: a
            // trailing E2 82 becomes \xE2\x82.
            escaped += HexEscape("\\x%02X", code);
        } else if (const unsigned point = CodePoint(text.substr(i), length); point < 0xA0 || IsInvisible(point)) {
            escaped += HexEscape("\\u%04X", point);  // a C1 control, or what would not show
            // The loop's own ++i steps over the last byte.
            i += length - 1;
        } else {
            escaped += text.substr(i, length);
            i += length - 1;
        }
    }
    return escaped;
}

// Where to cut `text` near `limit` bytes, never inside a UTF-8 character.
std::size_t CutBefore(std::string_view text, std::size_t limit) {
    // text[cut] is read below, so text must be longer than limit; both callers check that first.
    std::size_t cut = limit;
    // Steps back over continuation bytes, at most three since a character has at most four bytes.
    // With a limit of 60 and a three-byte character at 59 to 61, the cut moves to 59.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
    return cut;
}

}  // namespace

std::string FileMessage(std::string_view file, std::size_t line, std::size_t column, std::string_view fault) {
    constexpr std::size_t kLongPath = 200;
    std::string message = file.size() <= kLongPath ? Printable(file)
                                                   : Printable(file.substr(0, CutBefore(file, kLongPath))) + "... (" +
                                                         std::to_string(file.size()) + " bytes)";
    if (line != 0) message += ':' + std::to_string(line);
    if (line != 0 && column != 0) message += ':' + std::to_string(column);
    // The fault is added unescaped; names inside it must already be quoted.
    return message + ": " + std::string(fault);
}

void ThrowFileError(std::string_view file, std::size_t line, std::size_t column, std::string_view fault) {
    throw WorldFileError(FileMessage(file, line, column, fault));
}

std::string Escaped(std::string_view text) { return EscapedText(text, true); }

std::string Printable(std::string_view text) { return EscapedText(text, false); }

std::string Quoted(std::string_view text) { return '"' + Escaped(text) + '"'; }

std::string QuotedShort(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return Quoted(text);
    // The length noted is that of the whole text, not of the part kept.
    return '"' + Escaped(text.substr(0, CutBefore(text, limit))) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace host
