#include "host/framework/number_text.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace host {

std::string ShortestText(double value) {
    std::array<char, kShortestTextRoom> buffer;
    return std::string(buffer.data(), WriteShortestText(buffer.data(), value));
}

char* WriteShortestText(char* at, double value) {
    auto [end, ec] = std::to_chars(at, at + kShortestTextRoom, value);
    if (ec == std::errc{}) return end;
    *at = '?';
    return at + 1;
}

std::string CountOf(std::size_t count, std::string_view noun) {
    return std::to_string(count) + ' ' + std::string(noun) + (count == 1 ? "" : "s");
}

std::optional<double> ParseDouble(std::string_view text) {
    // from_chars rejects the '+' that strtod allows; a second sign stays an error.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range is no error for strtod, which gives ±HUGE_VAL or a tiny
    // value; from_chars leaves `value` alone then, so let strtod say which.
    if (ec == std::errc::result_out_of_range && end == text.data() + text.size())
        return std::strtod(std::string(text).c_str(), nullptr);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace host
