// The real hooks, for the test programs.
#include "platform/test_hooks.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <type_traits>

namespace zan::platform {

namespace {

constexpr int kMaxHiddenStrings = 8;

struct HiddenStrings {
    std::array<std::int32_t, kMaxHiddenStrings> ids;
    int count = 0;

    auto begin() { return ids.begin(); }
    auto end() { return ids.begin() + count; }
};

thread_local HeapFaults heapFaults;
thread_local HiddenStrings hiddenStrings;

// MinGW's runtime frees a thread's thread_local blocks before it runs their
// destructors, so any destructor here would run on freed memory.
static_assert(std::is_trivially_destructible_v<HeapFaults> && std::is_trivially_destructible_v<HiddenStrings>);

}  // namespace

void SetHeapFaults(HeapFaults faults) noexcept { heapFaults = faults; }

void HideStringResource(std::int32_t id, bool hidden) {
    auto& strings = hiddenStrings;
    const auto found = std::find(strings.begin(), strings.end(), id);
    if (hidden && found == strings.end()) {
        if (strings.count == kMaxHiddenStrings) throw std::length_error("too many string ids hidden at once");
        strings.ids[strings.count++] = id;
    } else if (!hidden && found != strings.end()) {
        *found = strings.ids[--strings.count];
    }
}

namespace hooks {

bool HeapCreationFails() noexcept { return heapFaults.failCreate; }

bool AllocationFails() noexcept {
    if (heapFaults.allocationsBeforeFailure == 0) return true;
    if (heapFaults.allocationsBeforeFailure > 0) --heapFaults.allocationsBeforeFailure;
    return false;
}

bool StringHidden(std::int32_t id) noexcept {
    auto& strings = hiddenStrings;
    return std::find(strings.begin(), strings.end(), id) != strings.end();
}

}  // namespace hooks

}  // namespace zan::platform
