// How the world file readers and writers word their errors, and how any text
// from outside (a name from a file, a line of a script) is shown in a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// "file:line:column: fault" (the file Printable, cut after 200 bytes); a
// line or column of 0 is left out.
std::string FileMessage(std::string_view file, std::size_t line, std::size_t column, std::string_view fault);
// Throws WorldFileError with that message.
[[noreturn]] void ThrowFileError(std::string_view file, std::size_t line, std::size_t column, std::string_view fault);

// The length of the well-formed UTF-8 character of two bytes or more that
// starts `text`, or 0.
std::size_t Utf8CharacterLength(std::string_view text);

// `text` safe for a terminal and one line of a message: quotes and
// backslashes escaped as in C, control characters too (a line break as \n,
// ESC as \x1B, a C1 control as \u0085), characters that would not show or
// would turn the text around (a byte-order mark as \uFEFF, zero-width
// spaces, direction overrides), and bytes that are not UTF-8 as \xFF; other
// well-formed UTF-8 passes unchanged.
std::string Escaped(std::string_view text);

// Only what Escaped does to control characters and bytes that are not
// UTF-8: for paths, whose backslashes (on Windows) stay as they are.
std::string Printable(std::string_view text);

// Escaped(text) in double quotes, for names in messages.
std::string Quoted(std::string_view text);

// Quoted(text), cut after `limit` bytes of `text` (never inside a UTF-8
// character) with the length noted: "aaaa..." (10485760 bytes).
std::string QuotedShort(std::string_view text, std::size_t limit = 60);

}  // namespace host
