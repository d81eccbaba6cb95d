// Numbers as text, the same on every platform and in every C locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The shortest text that reads back as the same double ("0.1", "1e+300",
// "nan", "-inf").
std::string ShortestText(double value);
// The same text written at `at`, which has room for kShortestTextRoom
// characters, for writers of many numbers; returns its end.
inline constexpr std::size_t kShortestTextRoom = 32;
char* WriteShortestText(char* at, double value);

// "1 group", "2 groups": `count` and the noun, with an 's' unless it is one.
std::string CountOf(std::size_t count, std::string_view noun);

// The whole of `text` as a double, as strtod reads it (a leading '+',
// "nan", "inf" and "infinity" in any case), but never locale-dependent;
// nullopt when `text` is not exactly one number.
std::optional<double> ParseDouble(std::string_view text);

}  // namespace host
