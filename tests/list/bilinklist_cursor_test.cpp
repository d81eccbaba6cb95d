// Where each member leaves the items, the cursor and the count.
#include <gtest/gtest.h>

#include "list/BiLinkList.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/list_script.hpp"
#include "tests/support/list_view.hpp"
#include "tests/support/message_box_capture.hpp"

namespace zan {
namespace {

using testing::RunListScript;
using testing::Snapshot;

// Runs short scripts of list operations on a fresh BiLinkList and compares the items, cursor and
// count it ends with, then checks the flags and the reading of data without a cursor. In a script,
// "A1 A2 A3 F A4" appends three items, goes to the first and appends again: 4 lands right after
// the cursor, which moves onto it, hence {1, 4, 2, 3} with cursor 1. The count has its own column
// because a script can overwrite it: after C10 one more append gives 11, with three items in the
// list.
struct CursorCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* script;
    std::vector<std::int32_t> items;
    int cursor;  // index into items, -1 for none
    std::int32_t count;
    friend void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.script; }
};

class ListCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(ListCursor, LeavesItemsCursorAndCount) {
    const auto& c = GetParam();
    testing::MessageBoxCapture boxes;
    BiLinkList list(ShowInformationBox);
    RunListScript(list, c.script);
    EXPECT_EQ(list.Count(), c.count);
    EXPECT_EQ(Snapshot(list), (testing::ListSnapshot{c.items, c.cursor}));
    // Steps that find nothing to act on are not errors and show no message.
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The smallest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int,
// and the minus would be applied only afterwards.
INSTANTIATE_TEST_SUITE_P(
    Members, ListCursor,
    ::testing::Values(
        CursorCase{"NewListIsEmpty", "", {}, -1, 0},
        CursorCase{"StepsOnEmptyListChangeNothing", "D N P F L O1 X1", {}, -1, 0},
        CursorCase{"AppendsKeepCallOrder", "A1 A2 A3", {1, 2, 3}, 2, 3},
        CursorCase{"AppendInsertsAfterCursor", "A1 A2 A3 F A4", {1, 4, 2, 3}, 1, 4},
        CursorCase{"AppendWithNoCursorAddsAtEnd", "A1 A2 A3 L N A5", {1, 2, 3, 5}, 3, 4},
        CursorCase{"PrevBeforeFirstLeavesNone", "A1 A2 F P", {1, 2}, -1, 2},
        CursorCase{"NoneStaysNone", "A1 A2 F P P N", {1, 2}, -1, 2},
        CursorCase{"DeleteFirstMovesToSecond", "A1 A2 A3 F D", {2, 3}, 0, 2},
        CursorCase{"DeleteLastLeavesNone", "A1 A2 A3 L D", {1, 2}, -1, 2},
        CursorCase{"LastAfterDeletingLast", "A1 A2 A3 L D L", {1, 2}, 1, 2},
        CursorCase{"DeleteMiddleMovesToFollower", "A1 A2 A3 F N D", {1, 3}, 1, 2},
        CursorCase{"DeleteOnlyItemEmptiesList", "A7 D F L", {}, -1, 0},
        CursorCase{"AppendAfterEmptyingStartsFresh", "A7 D A8", {8}, 0, 1},
        CursorCase{"DeleteWithNoCursorDoesNothing", "A1 A2 N N D", {1, 2}, -1, 2},
        CursorCase{"FindAndDeleteRemovesFrontMatchOnly", "A2 A1 A2 X2", {1, 2}, 0, 2},
        CursorCase{"FindAndDeleteMissLeavesNone", "A2 A1 A2 X2 X9", {1, 2}, -1, 2},
        CursorCase{"FindAndDeleteOfLastLeavesNone", "A1 A2 F X2", {1}, -1, 1},
        CursorCase{"FirstOccurrenceFromFront", "A1 A2 A2 O2", {1, 2, 2}, 1, 3},
        CursorCase{"FirstOccurrenceMissLeavesNone", "A1 A2 O5", {1, 2}, -1, 2},
        CursorCase{"WrittenCountIsKept", "A1 A2 C10", {1, 2}, 1, 10},
        CursorCase{"CountCountsOnFromWrittenValue", "A1 A2 C10 A3", {1, 2, 3}, 2, 11},
        CursorCase{"DeleteCountsDownFromWrittenValue", "A1 A2 C10 A3 D", {1, 2}, -1, 10},
        CursorCase{"NegativeValuesAreStored", "A-2147483648 A2147483647", {-2147483647 - 1, 2147483647}, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// All three flags hold on an empty list, so neither end flag proves that there is an item. Once
// there are items and the cursor is on none, only IsCurrentZero holds.
TEST(ListFlags, NewListIsAtBothEndsAndNowhere) {
    BiLinkList list(ShowInformationBox);
    EXPECT_TRUE(list.IsCurrentZero());
    EXPECT_TRUE(list.IsCurrentFirst());
    EXPECT_TRUE(list.IsCurrentLast());
}

TEST(ListFlags, FollowTheCursor) {
    BiLinkList list(ShowInformationBox);
    RunListScript(list, "A1 A2 A3");
    EXPECT_TRUE(list.IsCurrentLast());
    EXPECT_FALSE(list.IsCurrentFirst());
    list.SetCurrToFirst();
    EXPECT_TRUE(list.IsCurrentFirst());
    EXPECT_FALSE(list.IsCurrentLast());
    list.SetCurrToPrev();
    EXPECT_TRUE(list.IsCurrentZero());
    EXPECT_FALSE(list.IsCurrentFirst());
    EXPECT_FALSE(list.IsCurrentLast());
}

// The cursor stops at index 1 while the last item, at index 2, holds the same value; the flag has
// to go by item, not by value.
TEST(ListFlags, FirstOccurrenceOfRepeatedValueIsNotLast) {
    BiLinkList list(ShowInformationBox);
    RunListScript(list, "A1 A2 A2 O2");
    EXPECT_FALSE(list.IsCurrentLast());
}

TEST(ListData, CurrentItemDataWithoutCursorShowsMessageAndReturnsZero) {
    testing::MessageBoxCapture boxes;
    const ApartmentLease apartment;
    State().ApplicationTitle = "Meshpatch";
    BiLinkList list(ShowInformationBox);
    EXPECT_EQ(list.CurrItemData(), 0);
    // N steps past the only item, so the second read fails although the list is not empty.
    RunListScript(list, "A5 N");
    EXPECT_EQ(list.CurrItemData(), 0);
    const platform::MessageBoxRequest expected{"CurrentItem pointer points to an invalid Item!", "Meshpatch", 64};
    EXPECT_EQ(boxes.Boxes(), (std::vector{expected, expected}));
}

}  // namespace
}  // namespace zan
