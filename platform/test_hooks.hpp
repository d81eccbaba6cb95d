// The faults that tests inject into the platform, per thread: a heap that
// cannot be made or runs out, strings missing from the table. Every such hook
// is here, and only heap.cpp and string_resources.cpp consult them.
#pragma once

#include <cstdint>

namespace zan::platform {

// Make heap creation fail, or allocations fail after `allocationsBeforeFailure`.
struct HeapFaults {
    bool failCreate = false;
    long allocationsBeforeFailure = -1;  // -1: never fail
};
void SetHeapFaults(HeapFaults faults) noexcept;

// Make an id of the string table look absent, or present again.
void HideStringResource(std::int32_t id, bool hidden);

// What the platform asks before it calls the system.
namespace hooks {
bool HeapCreationFails() noexcept;
// Counts the allocation towards the failure.
bool AllocationFails() noexcept;
bool StringHidden(std::int32_t id) noexcept;
}  // namespace hooks

}  // namespace zan::platform
