// The module's string table, loaded by id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/test_hooks.hpp"  // HideStringResource, for the tests of missing strings

namespace zan::platform {

// The string with this id, or nothing when the table holds no such string.
std::optional<std::string> LoadStringResource(std::int32_t id);

}  // namespace zan::platform
