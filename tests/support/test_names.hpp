// Names for the cases of parameterized tests, which take letters, digits and
// '_' only.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace zan::testing {

// `name` with every character but letters and digits made '_'.
inline std::string TestName(std::string_view name) {
    std::string id;
    for (const char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return id;
}

}  // namespace zan::testing
