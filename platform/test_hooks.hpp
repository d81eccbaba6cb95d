// Every hook by which tests make the operating system fail, in one place.
// Test programs link the real hooks (test_hooks.cpp); what ships links
// test_hooks_off.cpp instead, whose queries answer "no" and which has no
// setters, so that nothing in the editor's process can turn a fault on.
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

// Make an id of the string table look absent, or present again; at most
// eight ids at a time (std::length_error beyond).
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
