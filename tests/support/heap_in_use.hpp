// The bytes the process's heap has handed out and not had back, for tests
// that check memory does not grow; 0 where the allocator does not tell
// (under AddressSanitizer, whose allocator keeps its own books).
#pragma once

#include <cstddef>

namespace zan::testing {

std::size_t HeapBytesInUse();

}  // namespace zan::testing
