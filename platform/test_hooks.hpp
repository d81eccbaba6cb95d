// Every hook by which tests make the operating system fail, in one place: the
// shipped DLL carries them, but nothing in it sets them, so they stay off.
// Each hook holds for the calling thread only.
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

// What the platform seams ask before they call the system.
namespace hooks {
bool HeapCreationFails() noexcept;
// Whether this allocation fails; each one asked for counts towards
// allocationsBeforeFailure.
bool AllocationFails() noexcept;
bool StringHidden(std::int32_t id) noexcept;
}  // namespace hooks

}  // namespace zan::platform
