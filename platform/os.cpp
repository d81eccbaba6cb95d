// What every system shares: the tests' fault hooks before the heap and the
// string table, and the thread's message box sink before the box.
#include "platform/os.hpp"

#include <utility>

#include "platform/test_hooks.hpp"

namespace zan::platform {

namespace {
thread_local const MessageBoxSink* sink = nullptr;
}

HeapHandle CreatePrivateHeap() noexcept {
    if (hooks::HeapCreationFails()) return nullptr;
    return os::HeapCreate();
}

void* AllocateFromHeap(HeapHandle heap, std::size_t bytes) noexcept {
    if (!heap) return nullptr;
    if (hooks::AllocationFails()) return nullptr;
    return os::HeapAlloc(heap, bytes);
}

void FreeToHeap(HeapHandle heap, void* block) noexcept {
    if (heap && block) os::HeapFree(heap, block);
}

void DestroyPrivateHeap(HeapHandle heap) noexcept {
    if (heap) os::HeapDestroy(heap);
}

void ShowMessageBox(const MessageBoxRequest& request) {
    if (sink && *sink)
        (*sink)(request);
    else
        os::ShowMessageBox(request);
}

const MessageBoxSink* SetMessageBoxSink(const MessageBoxSink* newSink) noexcept { return std::exchange(sink, newSink); }

std::optional<std::string> LoadStringResource(std::int32_t id) {
    if (hooks::StringHidden(id)) return std::nullopt;
    return os::LoadStringResource(id);
}

}  // namespace zan::platform
