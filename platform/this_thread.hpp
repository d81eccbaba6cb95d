// The calling thread's identity as the system numbers it. On Windows it is the
// thread id, so that asking never makes the threads runtime adopt a thread
// that the host made.
#pragma once

#include <cstdint>

namespace zan::platform {

using ThreadId = std::uint64_t;

ThreadId CurrentThreadId() noexcept;

}  // namespace zan::platform
