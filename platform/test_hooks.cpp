#include "platform/test_hooks.hpp"

#include <set>

namespace zan::platform {

namespace {
thread_local HeapFaults faults;
thread_local std::set<std::int32_t> hiddenIds;
}  // namespace

void SetHeapFaults(HeapFaults newFaults) noexcept { faults = newFaults; }

void HideStringResource(std::int32_t id, bool hidden) {
    if (hidden)
        hiddenIds.insert(id);
    else
        hiddenIds.erase(id);
}

namespace hooks {

bool HeapCreationFails() noexcept { return faults.failCreate; }

bool AllocationFails() noexcept {
    if (faults.allocationsBeforeFailure == 0) return true;
    if (faults.allocationsBeforeFailure > 0) --faults.allocationsBeforeFailure;
    return false;
}

bool StringHidden(std::int32_t id) noexcept { return hiddenIds.contains(id); }

}  // namespace hooks

}  // namespace zan::platform
