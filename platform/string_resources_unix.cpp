/*
 * Looks strings up in a map built from resources/strings.def on the first call and kept
 * afterwards; an unknown id gives nothing.
 */
#include <map>

#include "platform/os.hpp"

namespace zan::platform::os {

std::optional<std::string> LoadStringResource(std::int32_t id) {
    static const std::map<std::int32_t, std::string> table = {
#define ZAN_STRING(id, text) {id, text},
#include "resources/strings.def"
#undef ZAN_STRING
    };
    const auto found = table.find(id);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

}  // namespace zan::platform::os
