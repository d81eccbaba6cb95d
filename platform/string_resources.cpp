#include "platform/string_resources.hpp"

#include <set>

#include "platform/os_string_resources.hpp"

namespace zan::platform {

namespace {
thread_local std::set<std::int32_t> hiddenIds;
}

std::optional<std::string> LoadStringResource(std::int32_t id) {
    if (hiddenIds.contains(id)) return std::nullopt;
    return os::LoadStringResource(id);
}

void HideStringResource(std::int32_t id, bool hidden) {
    if (hidden)
        hiddenIds.insert(id);
    else
        hiddenIds.erase(id);
}

}  // namespace zan::platform
