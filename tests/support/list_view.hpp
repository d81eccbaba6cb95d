// Reads a list through its own members and puts the cursor back where it was.
#pragma once

#include <vector>

#include "list/BiLinkList.hpp"

namespace zan::testing {

// The items front to back, and the cursor as an index into them (-1 for none).
struct ListSnapshot {
    std::vector<std::int32_t> items;
    int cursor = -1;
    friend bool operator==(const ListSnapshot&, const ListSnapshot&) = default;
};

ListSnapshot Snapshot(BiLinkList& list);

}  // namespace zan::testing
