/*
 * Adds the bytes malloc has in use to those it mapped separately.
 */
#include "tests/support/heap_in_use.hpp"

#include <malloc.h>

namespace zan::testing {

std::size_t HeapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace zan::testing
