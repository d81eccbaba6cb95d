// The operating system's string table: string_resources_win.cpp (the module's
// STRINGTABLE) or string_resources_unix.cpp (the same table compiled in).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zan::platform::os {

std::optional<std::string> LoadStringResource(std::int32_t id);

}  // namespace zan::platform::os
