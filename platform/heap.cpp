// Fault injection in front of the operating system's heap.
#include "platform/heap.hpp"

#include "platform/os_heap.hpp"

namespace zan::platform {

namespace {
thread_local HeapFaults faults;
}

void SetHeapFaults(HeapFaults newFaults) noexcept { faults = newFaults; }

HeapHandle CreatePrivateHeap() noexcept {
    if (faults.failCreate) return nullptr;
    return os::HeapCreate();
}

void* AllocateFromHeap(HeapHandle heap, std::size_t bytes) noexcept {
    if (!heap) return nullptr;
    if (faults.allocationsBeforeFailure == 0) return nullptr;
    if (faults.allocationsBeforeFailure > 0) --faults.allocationsBeforeFailure;
    return os::HeapAlloc(heap, bytes);
}

void FreeToHeap(HeapHandle heap, void* block) noexcept {
    if (heap && block) os::HeapFree(heap, block);
}

void DestroyPrivateHeap(HeapHandle heap) noexcept {
    if (heap) os::HeapDestroy(heap);
}

}  // namespace zan::platform
