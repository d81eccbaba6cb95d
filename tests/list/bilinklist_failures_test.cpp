// Overflow of the count, and a private heap that cannot be had.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "errors/error_record.hpp"
#include "list/BiLinkList.hpp"
#include "platform/test_hooks.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/heap_in_use.hpp"
#include "tests/support/list_script.hpp"
#include "tests/support/list_view.hpp"
#include "tests/support/message_box_capture.hpp"

namespace zan {
namespace {

using testing::RunListScript;
using testing::Snapshot;

// Drives the list into failures that ordinary use hardly reaches: a count at the limits of
// std::int32_t, and a heap that is refused through platform::SetHeapFaults. The two kinds show
// differently. Overflow throws a ZanError, whose number ErrorNumberOf returns, or 0 if nothing was
// thrown; heap trouble shows a message box and the append has no effect. The last tests compare
// HeapBytesInUse before and after to see that items are given back and reused.
std::int32_t ErrorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ZanError& e) {
        return e.Record().Number;
    }
    return 0;
}

TEST(ListOverflow, AppendAtMaximumCountFailsBeforeAnyChange) {
    BiLinkList list(ShowInformationBox);
    RunListScript(list, "A1");
    // Writing the count reaches the limit with a single item in the list.
    list.Count(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ErrorNumberOf([&] { list.Append(2); }), rt::Overflow);
    EXPECT_EQ(list.Count(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Snapshot(list), (testing::ListSnapshot{{1}, 0}));
}

// The reverse of Append: by the time the count is lowered, item 1 is gone and the cursor has moved
// on to 2, so the error leaves the count as it was but not the items.
TEST(ListOverflow, DeleteAtMinimumCountFailsAfterRemovingTheItem) {
    BiLinkList list(ShowInformationBox);
    RunListScript(list, "A1 A2 F");
    list.Count(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ErrorNumberOf([&] { list.DeleteCurr(); }), rt::Overflow);
    EXPECT_EQ(list.Count(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Snapshot(list), (testing::ListSnapshot{{2}, 0}));
}

TEST(ListOverflow, FindAndDeleteFailsWithTheSameError) {
    BiLinkList list(ShowInformationBox);
    RunListScript(list, "A1 A2");
    list.Count(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ErrorNumberOf([&] { list.FindAndDelete(2); }), rt::Overflow);
    // The deleted 2 was the last item and has no follower, so the cursor is on none.
    EXPECT_EQ(Snapshot(list), (testing::ListSnapshot{{1}, -1}));
}

class ListHeapFaults : public ::testing::Test {
protected:
    void SetUp() override { State().ApplicationTitle = "Meshpatch"; }
    // The faults would otherwise stay set and reach the lists of later tests.
    void TearDown() override { platform::SetHeapFaults({}); }
    ApartmentLease apartment;
    testing::MessageBoxCapture boxes;
};

TEST_F(ListHeapFaults, NoHeapShowsOneMessageAndEveryAppendFails) {
    platform::SetHeapFaults({.failCreate = true});
    {
        BiLinkList list(ShowInformationBox);
        RunListScript(list, "A1 A2");
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(Snapshot(list), testing::ListSnapshot{});
    }  // destroying a list without a heap is harmless
    EXPECT_EQ(boxes.Boxes(),
              (std::vector<platform::MessageBoxRequest>{{"Failed creating Heap Memory.", "Meshpatch", 64},
                                                        {"Failed allocating memory.", "Meshpatch", 64},
                                                        {"Failed allocating memory.", "Meshpatch", 64}}));
}

TEST_F(ListHeapFaults, FailedAllocationLeavesListAndCursorAsTheyWere) {
    BiLinkList list(ShowInformationBox);
    RunListScript(list, "A1 A2 F");
    // Set only once two items are in; with 0 the very next allocation fails.
    platform::SetHeapFaults({.allocationsBeforeFailure = 0});
    list.Append(3);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(Snapshot(list), (testing::ListSnapshot{{1, 2}, 0}));
    EXPECT_EQ(boxes.Boxes(),
              (std::vector<platform::MessageBoxRequest>{{"Failed allocating memory.", "Meshpatch", 64}}));
}

// The bytes in use are told by the native allocator; elsewhere they read 0
// and the sanitizer build's leak check stands in for the first test.
TEST(ListHeap, ReleasingAFullListFreesItsItems) {
    const auto fillAndRelease = [] {
        BiLinkList list(ShowInformationBox);
        for (std::int32_t v = 0; v < 1000; ++v) list.Append(v);
        // Takes out 0, 1 and 500, which leaves 997 items for the destructor, so both ways of
        // freeing are covered.
        RunListScript(list, "F D D X500");
    };
    fillAndRelease();  // what the process sets up once, on the first list, stays
    const std::size_t before = testing::HeapBytesInUse();
    for (int i = 0; i < 50; ++i) fillAndRelease();
    EXPECT_EQ(testing::HeapBytesInUse(), before);
}

TEST(ListHeap, FreedItemsAreReused) {
    BiLinkList list(ShowInformationBox);
    RunListScript(list, "A1 A2 A3 F D D D");
    // Measured after one round of filling and emptying, so that what the heap keeps from the first
    // three items is already counted.
    const std::size_t settled = testing::HeapBytesInUse();
    for (int round = 0; round < 1000; ++round) {
        RunListScript(list, "A1 A2 A3 F D D D");
    }
    EXPECT_EQ(testing::HeapBytesInUse(), settled) << "the deleted items' blocks held the next ones";
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Snapshot(list), testing::ListSnapshot{});
    RunListScript(list, "A4 A5");
    EXPECT_EQ(Snapshot(list), (testing::ListSnapshot{{4, 5}, 1}));
}

}  // namespace
}  // namespace zan
