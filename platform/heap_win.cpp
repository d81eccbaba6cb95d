// The Win32 private heap: serialized, 48 bytes to start, growable without limit.
#include <windows.h>

#include "platform/os.hpp"

namespace zan::platform::os {

void* HeapCreate() noexcept { return ::HeapCreate(0, 48, 0); }

void* HeapAlloc(void* heap, std::size_t bytes) noexcept { return ::HeapAlloc(static_cast<HANDLE>(heap), 0, bytes); }

void HeapFree(void* heap, void* block) noexcept { ::HeapFree(static_cast<HANDLE>(heap), 0, block); }

void HeapDestroy(void* heap) noexcept { ::HeapDestroy(static_cast<HANDLE>(heap)); }

}  // namespace zan::platform::os
