/*
 * Asks the tests' hook first, so a hidden id never reaches the system's string table.
 */
#include "platform/string_resources.hpp"

#include "platform/os_string_resources.hpp"

namespace zan::platform {

std::optional<std::string> LoadStringResource(std::int32_t id) {
    if (hooks::StringHidden(id)) return std::nullopt;
    return os::LoadStringResource(id);
}

}  // namespace zan::platform
