// Random operation sequences against the model of the list (tests/support/list_model.hpp).
#include <gtest/gtest.h>

#include <random>

#include "list/BiLinkList.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/list_model.hpp"
#include "tests/support/list_view.hpp"
#include "tests/support/message_box_capture.hpp"

namespace zan {
namespace {

// Applies the same random operations to a BiLinkList and to ListModel and stops at the first
// difference. Flags and count are compared after each step, the items only at the end of a round,
// so a difference in the items alone shows up after all 120 steps.
TEST(ListAgainstModel, RandomSequencesAgree) {
    testing::MessageBoxCapture boxes;
    // The seed is fixed and the standard prescribes the generator's output, so a reported round
    // and step can be reached again.
    std::mt19937 random(20261218);
    for (int round = 0; round < 200; ++round) {
        BiLinkList list(ShowInformationBox);
        testing::ListModel model;
        for (int step = 0; step < 120; ++step) {
            // Only the values 0 to 5 occur, which makes duplicates frequent and puts the searches
            // for the first match to the test. The value is drawn even for steps that do not use
            // it.
            const auto value = static_cast<std::int32_t>(random() % 6);
            // Two of the nine outcomes append, so that lists tend to hold something for the other
            // steps to work on.
            switch (random() % 9) {
                case 0:
                case 1:
                    list.Append(value);
                    model.Append(value);
                    break;
                case 2:
                    list.DeleteCurr();
                    model.DeleteCurr();
                    break;
                case 3:
                    list.FindAndDelete(value);
                    model.FindAndDelete(value);
                    break;
                case 4:
                    list.SetCurrToNext();
                    model.Next();
                    break;
                case 5:
                    list.SetCurrToPrev();
                    model.Prev();
                    break;
                case 6:
                    list.SetCurrToFirst();
                    model.First();
                    break;
                case 7:
                    list.SetCurrToLast();
                    model.Last();
                    break;
                case 8:
                    list.SetCurrToFirstOccurenceOfData(value);
                    model.FirstOccurrence(value);
                    break;
            }
            ASSERT_EQ(list.IsCurrentZero(), model.CurrentIsZero()) << "round " << round << " step " << step;
            ASSERT_EQ(list.IsCurrentFirst(), model.CurrentIsFirst()) << "round " << round << " step " << step;
            ASSERT_EQ(list.IsCurrentLast(), model.CurrentIsLast()) << "round " << round << " step " << step;
            ASSERT_EQ(list.Count(), model.Count());
        }
        ASSERT_EQ(testing::Snapshot(list), model.Snapshot()) << "round " << round;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
}  // namespace zan
