// A private heap of small blocks, one per list. Destroying the heap releases
// every block still in it, without visiting them.
#pragma once

#include <cstddef>

#include "platform/test_hooks.hpp"  // SetHeapFaults, for the tests that make the heap fail

namespace zan::platform {

using HeapHandle = void*;

HeapHandle CreatePrivateHeap() noexcept;                              // null on failure
void* AllocateFromHeap(HeapHandle heap, std::size_t bytes) noexcept;  // null on failure
void FreeToHeap(HeapHandle heap, void* block) noexcept;
void DestroyPrivateHeap(HeapHandle heap) noexcept;

}  // namespace zan::platform
