// How the world file readers and writers word their errors.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Throws WorldFileError "file:line:column: fault"; a line or column of 0 is left out.
[[noreturn]] void ThrowFileError(std::string_view file, std::size_t line, std::size_t column,
                                 std::string_view fault);

// `text` in double quotes, for names in messages; control characters, quotes
// and backslashes escaped as in C (a line break as \n), so that a message
// stays one line.
std::string Quoted(std::string_view text);

// What Quoted puts between the quotes.
std::string Escaped(std::string_view text);

}  // namespace host
