// The operating system's side of the private heap: heap_win.cpp or heap_unix.cpp.
#pragma once

#include <cstddef>

namespace zan::platform::os {

void* HeapCreate() noexcept;
void* HeapAlloc(void* heap, std::size_t bytes) noexcept;
void HeapFree(void* heap, void* block) noexcept;
void HeapDestroy(void* heap) noexcept;

}  // namespace zan::platform::os
