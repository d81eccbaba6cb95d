#include <pthread.h>

#include "platform/os.hpp"

namespace zan::platform {

// glibc's pthread_t is an integer, unique among the live threads.
ThreadId CurrentThreadId() noexcept { return static_cast<ThreadId>(pthread_self()); }

}  // namespace zan::platform
