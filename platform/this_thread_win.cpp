#include <windows.h>

#include "platform/this_thread.hpp"

namespace zan::platform {

ThreadId CurrentThreadId() noexcept { return GetCurrentThreadId(); }

}  // namespace zan::platform
