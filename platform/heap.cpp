// The operating system's heap, behind the tests' faults (test_hooks.hpp).
#include "platform/heap.hpp"

#include "platform/os_heap.hpp"

namespace zan::platform {

// A creation fault returns null before the system is asked, so no heap exists that would need
// destroying.
HeapHandle CreatePrivateHeap() noexcept {
    if (hooks::HeapCreationFails()) return nullptr;
    return os::HeapCreate();
}

void* AllocateFromHeap(HeapHandle heap, std::size_t bytes) noexcept {
    if (!heap) return nullptr;
    // The hook counts each request it sees, so the null check above keeps calls without a heap out
    // of that count.
    if (hooks::AllocationFails()) return nullptr;
    return os::HeapAlloc(heap, bytes);
}

void FreeToHeap(HeapHandle heap, void* block) noexcept {
    if (heap && block) os::HeapFree(heap, block);
}

void DestroyPrivateHeap(HeapHandle heap) noexcept {
    if (heap) os::HeapDestroy(heap);
}

}  // namespace zan::platform
