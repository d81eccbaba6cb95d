/*
 * Widens the Win32 thread id to the 64-bit ThreadId.
 */
#include <windows.h>

#include "platform/os.hpp"

namespace zan::platform {

ThreadId CurrentThreadId() noexcept { return GetCurrentThreadId(); }

}  // namespace zan::platform
