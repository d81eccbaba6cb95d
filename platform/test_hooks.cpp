#include "platform/test_hooks.hpp"

#include <set>

namespace zan::platform {

namespace {
thread_local HeapFaults heapFaults;
thread_local std::set<std::int32_t> hiddenIds;
}  // namespace

void SetHeapFaults(HeapFaults faults) noexcept { heapFaults = faults; }

void HideStringResource(std::int32_t id, bool hidden) {
    if (hidden)
        hiddenIds.insert(id);
    else
        hiddenIds.erase(id);
}

namespace hooks {

bool HeapCreationFails() noexcept { return heapFaults.failCreate; }

bool AllocationFails() noexcept {
    if (heapFaults.allocationsBeforeFailure == 0) return true;
    if (heapFaults.allocationsBeforeFailure > 0) --heapFaults.allocationsBeforeFailure;
    return false;
}

bool StringHidden(std::int32_t id) noexcept { return hiddenIds.contains(id); }

}  // namespace hooks

}  // namespace zan::platform
