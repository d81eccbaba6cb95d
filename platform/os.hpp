// The operating system as the core sees it, in one header. Each concern is
// made once per system (<concern>_win.cpp, <concern>_unix.cpp: the functions
// of namespace os below); os.cpp puts the tests' fault hooks and the message
// box sink in front of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zan::platform {

// A private heap of small blocks, one per list. Destroying the heap releases
// every block still in it, without visiting them.
using HeapHandle = void*;

HeapHandle CreatePrivateHeap() noexcept;                              // null on failure
void* AllocateFromHeap(HeapHandle heap, std::size_t bytes) noexcept;  // null on failure
void FreeToHeap(HeapHandle heap, void* block) noexcept;
void DestroyPrivateHeap(HeapHandle heap) noexcept;

// A modal message box. A host or a test may install a sink that receives the
// box instead; without one the platform shows it (Windows) or prints it to
// stderr (elsewhere).
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned style = 0;

    friend bool operator==(const MessageBoxRequest&, const MessageBoxRequest&) = default;
};

using MessageBoxSink = std::function<void(const MessageBoxRequest&)>;

void ShowMessageBox(const MessageBoxRequest& request);

// Installs a sink for this thread and returns the one it replaces; null
// restores the platform's own box. The caller owns the sink and keeps it
// until it is replaced: the thread holds only a pointer, which needs no
// clean-up when the thread ends.
const MessageBoxSink* SetMessageBoxSink(const MessageBoxSink* sink) noexcept;

// The string of the module's string table with this id, or nothing when the
// table holds no such string.
std::optional<std::string> LoadStringResource(std::int32_t id);

// The calling thread's identity as the system numbers it. On Windows it is the
// thread id, so that asking never makes the threads runtime adopt a thread
// that the host made.
using ThreadId = std::uint64_t;

ThreadId CurrentThreadId() noexcept;

// What each system provides, called only from os.cpp.
namespace os {

// heap_win.cpp: the Win32 private heap; heap_unix.cpp: a heap of our own.
void* HeapCreate() noexcept;
void* HeapAlloc(void* heap, std::size_t bytes) noexcept;
void HeapFree(void* heap, void* block) noexcept;
void HeapDestroy(void* heap) noexcept;

// message_box_win.cpp: the real box; message_box_unix.cpp: a line on stderr.
void ShowMessageBox(const MessageBoxRequest& request);

// string_resources_win.cpp: the module's STRINGTABLE;
// string_resources_unix.cpp: the same table compiled in.
std::optional<std::string> LoadStringResource(std::int32_t id);

}  // namespace os

}  // namespace zan::platform
