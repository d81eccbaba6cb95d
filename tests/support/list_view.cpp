/*
 * Walks the list with its own cursor, which is the one way in, so the position has to be measured
 * before the walk and rebuilt after it.
 */
#include "tests/support/list_view.hpp"

#include <stdexcept>

namespace zan::testing {

namespace {

constexpr int kWalkLimit = 1 << 20;  // a broken link must fail the test, not hang it

int StepsToEnd(BiLinkList& list) {
    int steps = 0;
    while (!list.IsCurrentZero()) {
        list.SetCurrToNext();
        if (++steps > kWalkLimit) throw std::runtime_error("list does not end");
    }
    return steps;
}

}  // namespace

ListSnapshot Snapshot(BiLinkList& list) {
    ListSnapshot snapshot;
    const bool hasCursor = !list.IsCurrentZero();
    const int stepsFromCursor = hasCursor ? StepsToEnd(list) : 0;

    list.SetCurrToFirst();
    while (!list.IsCurrentZero()) {
        snapshot.items.push_back(list.CurrItemData());
        list.SetCurrToNext();
        if (snapshot.items.size() > kWalkLimit) throw std::runtime_error("list does not end");
    }
    if (hasCursor) {
        // In a list of 3 with the cursor on the second item, 2 steps lead off the end, so the
        // index is 3 - 2 = 1. Without a cursor the walk already ends as it began.
        snapshot.cursor = static_cast<int>(snapshot.items.size()) - stepsFromCursor;
        list.SetCurrToFirst();
        for (int i = 0; i < snapshot.cursor; ++i) list.SetCurrToNext();
    }
    return snapshot;
}

}  // namespace zan::testing
