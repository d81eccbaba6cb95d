// BiLinkList under any sequence of its members, against a model: a std::list
// with a cursor (end() for none) and a count stored apart, as the list keeps
// it. Its heap may refuse items too. After every step the count, the cursor
// and the three cursor tests agree; every few steps the whole list, walked
// both ways, equals the model.
//
// Bytes: one byte a step, its low 4 bits the member; Append, FindAndDelete,
// SetCurrToFirstOccurenceOfData and writing Count take the next byte as a
// small value (writing Count jumps near the 32-bit limits for some values).
#include <algorithm>
#include <iterator>
#include <limits>
#include <list>
#include <string>

#include "errors/error_record.hpp"
#include "list/BiLinkList.hpp"
#include "platform/os.hpp"
#include "platform/test_hooks.hpp"
#include "tests/fuzz/fuzz_target.hpp"

namespace {

using zan::BiLinkList;

// The list's messages go to the message box sink, which counts them.
void ShowListMessage(const std::string& text) { zan::platform::ShowMessageBox({text, "Zan", 64}); }

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct Model {
    std::list<std::int32_t> items;
    std::list<std::int32_t>::iterator cursor = items.end();
    std::int32_t count = 0;
    int messages = 0;
};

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

void Delete(Model& model) {
    model.cursor = model.items.erase(model.cursor);
    // The item is gone; the count follows unless it cannot.
    if (model.count != kMin) --model.count;
}

void Step(BiLinkList& list, Model& model, std::uint8_t op, std::uint8_t value, bool& refuseNext) {
    const std::int32_t small = value % 16;
    switch (op % 14) {
        case 0:
        case 1: {  // Append, the most common step
            const bool refused = refuseNext;
            if (refused) zan::platform::SetHeapFaults({.allocationsBeforeFailure = 0});
            refuseNext = false;
            const bool overflow = Overflowed([&] { list.Append(small); });
            zan::platform::SetHeapFaults({});
            fuzz::Require(overflow == (model.count == kMax), "Append overflows exactly at the maximum count");
            if (overflow) return;
            if (refused) {
                ++model.messages;
                return;
            }
            model.cursor = model.items.insert(
                model.cursor == model.items.end() ? model.items.end() : std::next(model.cursor), small);
            ++model.count;
            return;
        }
        case 2: {
            if (model.cursor == model.items.end()) {
                list.DeleteCurr();
                return;
            }
            const bool overflow = Overflowed([&] { list.DeleteCurr(); });
            fuzz::Require(overflow == (model.count == kMin), "DeleteCurr overflows exactly at the minimum count");
            Delete(model);
            return;
        }
        case 3: {
            model.cursor = std::find(model.items.begin(), model.items.end(), small);
            const bool found = model.cursor != model.items.end();
            const bool overflow = Overflowed([&] { list.FindAndDelete(small); });
            fuzz::Require(overflow == (found && model.count == kMin), "FindAndDelete overflows only in its deletion");
            if (found) Delete(model);
            return;
        }
        case 4: {
            const std::int32_t data = list.CurrItemData();
            if (model.cursor == model.items.end()) {
                ++model.messages;
                fuzz::Require(data == 0, "CurrItemData without a current item is 0");
            } else {
                fuzz::Require(data == *model.cursor, "CurrItemData is the current item's");
            }
            return;
        }
        case 5:
            list.SetCurrToNext();
            if (model.cursor != model.items.end()) ++model.cursor;
            return;
        case 6:
            list.SetCurrToPrev();
            if (model.cursor != model.items.end())
                model.cursor = model.cursor == model.items.begin() ? model.items.end() : std::prev(model.cursor);
            return;
        case 7:
            list.SetCurrToFirst();
            model.cursor = model.items.begin();
            return;
        case 8:
            list.SetCurrToLast();
            model.cursor = model.items.empty() ? model.items.end() : std::prev(model.items.end());
            return;
        case 9:
            list.SetCurrToFirstOccurenceOfData(small);
            model.cursor = std::find(model.items.begin(), model.items.end(), small);
            return;
        case 10: {  // write Count: near the limits or a small value
            const std::int32_t count = value == 0xFF ? kMax : value == 0xFE ? kMin : value == 0xFD ? kMin + 1 : small;
            list.Count(count);
            model.count = count;
            return;
        }
        case 11: refuseNext = true; return;
        default:  // the cursor tests, read below after every step
            return;
    }
}

void CheckCursor(BiLinkList& list, const Model& model) {
    const bool none = model.cursor == model.items.end();
    const bool first = model.items.empty() ? true : model.cursor == model.items.begin();
    const bool last = model.items.empty() ? true : !none && std::next(model.cursor) == model.items.end();
    fuzz::Require(list.Count() == model.count, "Count is the stored count");
    fuzz::Require(list.IsCurrentZero() == none, "IsCurrentZero");
    fuzz::Require(list.IsCurrentFirst() == first, "IsCurrentFirst");
    fuzz::Require(list.IsCurrentLast() == last, "IsCurrentLast");
}

// Walks the list both ways through its members and puts the cursor back.
void CheckItems(BiLinkList& list, Model& model) {
    const auto cursorAt = std::distance(model.items.begin(), model.cursor);
    list.SetCurrToFirst();
    for (const std::int32_t item : model.items) {
        fuzz::Require(!list.IsCurrentZero() && list.CurrItemData() == item, "the items front to back");
        list.SetCurrToNext();
    }
    fuzz::Require(list.IsCurrentZero(), "no item after the last");
    list.SetCurrToLast();
    for (auto item = model.items.rbegin(); item != model.items.rend(); ++item) {
        fuzz::Require(!list.IsCurrentZero() && list.CurrItemData() == *item, "the items back to front");
        list.SetCurrToPrev();
    }
    fuzz::Require(list.IsCurrentZero(), "no item before the first");
    list.SetCurrToFirst();
    // With no current item the walk runs off the end, as it should.
    for (auto i = 0; i < cursorAt; ++i) list.SetCurrToNext();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int shown = 0;
    const zan::platform::MessageBoxSink counting = [&shown](const zan::platform::MessageBoxRequest&) { ++shown; };
    const auto previous = zan::platform::SetMessageBoxSink(&counting);
    {
        BiLinkList list(ShowListMessage);
        Model model;
        bool refuseNext = false;
        for (std::size_t at = 0; at < size; ++at) {
            const std::uint8_t op = data[at];
            const bool takesValue = op % 14 <= 1 || op % 14 == 3 || op % 14 == 9 || op % 14 == 10;
            const std::uint8_t value = takesValue && at + 1 < size ? data[++at] : 0;
            Step(list, model, op, value, refuseNext);
            CheckCursor(list, model);
            if (at % 16 == 0) CheckItems(list, model);
        }
        CheckItems(list, model);
        fuzz::Require(shown == model.messages, "a message for each refused item and each read without a current item");
    }
    zan::platform::SetMessageBoxSink(previous);
    return 0;
}
