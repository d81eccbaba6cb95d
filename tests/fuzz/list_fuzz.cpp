// BiLinkList under any sequence of its members, against the model of the list
// (tests/support/list_model.hpp). Its heap may refuse items too. After every
// step the count, the cursor and the three cursor tests agree; every few
// steps the whole list, walked both ways, equals the model.
//
// Bytes: one byte a step, its low 4 bits the member; Append, FindAndDelete,
// SetCurrToFirstOccurenceOfData and writing Count take the next byte as a
// small value (writing Count jumps near the 32-bit limits for some values).
#include <limits>
#include <string>

#include "errors/error_record.hpp"
#include "list/BiLinkList.hpp"
#include "platform/os.hpp"
#include "platform/test_hooks.hpp"
#include "tests/fuzz/fuzz_target.hpp"
#include "tests/support/list_model.hpp"

namespace {

using zan::BiLinkList;

// The list's messages go to the message box sink, which counts them.
void ShowListMessage(const std::string& text) { zan::platform::ShowMessageBox({text, "Zan", 64}); }

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Runs `member` on the list; a ZanError must be the overflow the model expects.
template <class Member>
bool Overflowed(Member&& member) {
    try {
        member();
    } catch (const zan::ZanError& error) {
        fuzz::Require(error.Record().Number == zan::rt::Overflow, "the only error is the count's overflow");
        return true;
    }
    return false;
}

// The list's messages the model does not know of: one for each refused item
// and each read without a current item.
struct Run {
    zan::testing::ListModel model;
    int messages = 0;
    bool refuseNext = false;
};

void Step(BiLinkList& list, Run& run, std::uint8_t op, std::uint8_t value) {
    auto& model = run.model;
    const std::int32_t small = value % 16;
    switch (op % 14) {
        case 0:
        case 1: {  // Append, the most common step
            const bool refused = run.refuseNext;
            if (refused) zan::platform::SetHeapFaults({.allocationsBeforeFailure = 0});
            run.refuseNext = false;
            const bool overflow = Overflowed([&] { list.Append(small); });
            zan::platform::SetHeapFaults({});
            const bool expected = refused ? model.RefusedAppend() : model.Append(small);
            fuzz::Require(overflow == expected, "Append overflows exactly at the maximum count");
            if (refused && !overflow) ++run.messages;
            return;
        }
        case 2: {
            const bool expected = model.DeleteCurr();
            fuzz::Require(Overflowed([&] { list.DeleteCurr(); }) == expected,
                          "DeleteCurr overflows exactly at the minimum count, after the deletion");
            return;
        }
        case 3: {
            const bool expected = model.FindAndDelete(small);
            fuzz::Require(Overflowed([&] { list.FindAndDelete(small); }) == expected,
                          "FindAndDelete overflows only in its deletion");
            return;
        }
        case 4: {
            const std::int32_t data = list.CurrItemData();
            if (const auto current = model.Current()) {
                fuzz::Require(data == *current, "CurrItemData is the current item's");
            } else {
                ++run.messages;
                fuzz::Require(data == 0, "CurrItemData without a current item is 0");
            }
            return;
        }
        case 5:
            list.SetCurrToNext();
            model.Next();
            return;
        case 6:
            list.SetCurrToPrev();
            model.Prev();
            return;
        case 7:
            list.SetCurrToFirst();
            model.First();
            return;
        case 8:
            list.SetCurrToLast();
            model.Last();
            return;
        case 9:
            list.SetCurrToFirstOccurenceOfData(small);
            model.FirstOccurrence(small);
            return;
        case 10: {  // write Count: near the limits or a small value
            const std::int32_t count = value == 0xFF ? kMax : value == 0xFE ? kMin : value == 0xFD ? kMin + 1 : small;
            list.Count(count);
            model.WriteCount(count);
            return;
        }
        case 11: run.refuseNext = true; return;
        default:  // the cursor tests, read below after every step
            return;
    }
}

void CheckCursor(BiLinkList& list, const zan::testing::ListModel& model) {
    fuzz::Require(list.Count() == model.Count(), "Count is the stored count");
    fuzz::Require(list.IsCurrentZero() == model.CurrentIsZero(), "IsCurrentZero");
    fuzz::Require(list.IsCurrentFirst() == model.CurrentIsFirst(), "IsCurrentFirst");
    fuzz::Require(list.IsCurrentLast() == model.CurrentIsLast(), "IsCurrentLast");
}

// Walks the list both ways through its members and puts the cursor back.
void CheckItems(BiLinkList& list, const zan::testing::ListModel& model) {
    const auto& items = model.Items();
    const int cursorAt = model.Snapshot().cursor;
    list.SetCurrToFirst();
    for (const std::int32_t item : items) {
        fuzz::Require(!list.IsCurrentZero() && list.CurrItemData() == item, "the items front to back");
        list.SetCurrToNext();
    }
    fuzz::Require(list.IsCurrentZero(), "no item after the last");
    list.SetCurrToLast();
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        fuzz::Require(!list.IsCurrentZero() && list.CurrItemData() == *item, "the items back to front");
        list.SetCurrToPrev();
    }
    fuzz::Require(list.IsCurrentZero(), "no item before the first");
    list.SetCurrToFirst();
    // With no current item the walk runs off the end, as it should.
    const int steps = cursorAt < 0 ? static_cast<int>(items.size()) : cursorAt;
    for (int i = 0; i < steps; ++i) list.SetCurrToNext();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int shown = 0;
    const zan::platform::MessageBoxSink counting = [&shown](const zan::platform::MessageBoxRequest&) { ++shown; };
    const auto previous = zan::platform::SetMessageBoxSink(&counting);
    {
        BiLinkList list(ShowListMessage);
        Run run;
        for (std::size_t at = 0; at < size; ++at) {
            const std::uint8_t op = data[at];
            const bool takesValue = op % 14 <= 1 || op % 14 == 3 || op % 14 == 9 || op % 14 == 10;
            const std::uint8_t value = takesValue && at + 1 < size ? data[++at] : 0;
            Step(list, run, op, value);
            CheckCursor(list, run.model);
            if (at % 16 == 0) CheckItems(list, run.model);
        }
        CheckItems(list, run.model);
        fuzz::Require(shown == run.messages, "a message for each refused item and each read without a current item");
    }
    zan::platform::SetMessageBoxSink(previous);
    return 0;
}
