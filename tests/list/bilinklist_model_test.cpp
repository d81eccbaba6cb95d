// Random operation sequences against a model: a std::list with a cursor.
#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <random>

#include "list/BiLinkList.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/list_view.hpp"
#include "tests/support/message_box_capture.hpp"

namespace zan {
namespace {

class ListModel {
public:
    void Append(std::int32_t v) {
        const auto at = cursor_ == items_.end() ? items_.end() : std::next(cursor_);
        cursor_ = items_.insert(at, v);
        ++count_;
    }
    void DeleteCurr() {
        if (cursor_ == items_.end()) return;
        cursor_ = items_.erase(cursor_);
        --count_;
    }
    void FindAndDelete(std::int32_t v) {
        FirstOccurrence(v);
        DeleteCurr();
    }
    void FirstOccurrence(std::int32_t v) {
        cursor_ = items_.begin();
        while (cursor_ != items_.end() && *cursor_ != v) ++cursor_;
    }
    void Next() {
        if (cursor_ != items_.end()) ++cursor_;
    }
    void Prev() {
        if (cursor_ == items_.end()) return;
        cursor_ = cursor_ == items_.begin() ? items_.end() : std::prev(cursor_);
    }
    void First() { cursor_ = items_.begin(); }
    void Last() { cursor_ = items_.empty() ? items_.end() : std::prev(items_.end()); }
    void WriteCount(std::int32_t v) { count_ = v; }

    std::int32_t Count() const { return count_; }
    testing::ListSnapshot Snapshot() const {
        testing::ListSnapshot s{{items_.begin(), items_.end()}, -1};
        if (cursor_ != items_.end())
            s.cursor = static_cast<int>(
                std::distance(items_.begin(), std::list<std::int32_t>::const_iterator(cursor_)));
        return s;
    }
    bool CurrentIsFirst() const { return items_.empty() || (cursor_ == items_.begin()); }
    bool CurrentIsLast() const {
        return items_.empty() || (cursor_ != items_.end() && std::next(cursor_) == items_.end());
    }
    bool CurrentIsZero() const { return cursor_ == items_.end(); }

private:
    std::list<std::int32_t> items_;
    std::list<std::int32_t>::iterator cursor_ = items_.end();
    std::int32_t count_ = 0;
};

TEST(ListAgainstModel, RandomSequencesAgree) {
    testing::MessageBoxCapture boxes;
    std::mt19937 random(20261218);
    for (int round = 0; round < 200; ++round) {
        BiLinkList list(ShowInformationBox);
        ListModel model;
        for (int step = 0; step < 120; ++step) {
            const auto value = static_cast<std::int32_t>(random() % 6);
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
