// What a list holds after any sequence of its members, kept the plain way: a
// std::list with a cursor (end() for none) and a count stored apart, as the
// list stores it. The list's tests and its fuzz target run it beside a list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <list>
#include <optional>

#include "tests/support/list_view.hpp"

namespace zan::testing {

class ListModel {
public:
    // Append and the deletions answer whether the list's count overflows in
    // them. Append fails at the largest count before anything changes.
    bool Append(std::int32_t value) {
        if (count_ == kMax) return true;
        cursor_ = items_.insert(cursor_ == items_.end() ? items_.end() : std::next(cursor_), value);
        ++count_;
        return false;
    }
    // An Append whose item the heap refuses: the count is checked, nothing added.
    bool RefusedAppend() const { return count_ == kMax; }
    // The item goes first; the count follows unless it is the smallest.
    bool DeleteCurr() {
        if (cursor_ == items_.end()) return false;
        cursor_ = items_.erase(cursor_);
        if (count_ == kMin) return true;
        --count_;
        return false;
    }
    bool FindAndDelete(std::int32_t value) {
        FirstOccurrence(value);
        return DeleteCurr();
    }
    void FirstOccurrence(std::int32_t value) { cursor_ = std::find(items_.begin(), items_.end(), value); }
    void Next() {
        if (cursor_ != items_.end()) ++cursor_;
    }
    // No wrap-around: before the first item there is none.
    void Prev() {
        if (cursor_ == items_.end()) return;
        cursor_ = cursor_ == items_.begin() ? items_.end() : std::prev(cursor_);
    }
    void First() { cursor_ = items_.begin(); }
    void Last() { cursor_ = items_.empty() ? items_.end() : std::prev(items_.end()); }
    void WriteCount(std::int32_t count) { count_ = count; }

    std::int32_t Count() const { return count_; }
    const std::list<std::int32_t>& Items() const { return items_; }
    std::optional<std::int32_t> Current() const {
        if (cursor_ == items_.end()) return std::nullopt;
        return *cursor_;
    }
    ListSnapshot Snapshot() const {
        ListSnapshot snapshot{{items_.begin(), items_.end()}, -1};
        if (cursor_ != items_.end()) snapshot.cursor = static_cast<int>(std::distance(items_.begin(), cursor_));
        return snapshot;
    }
    // The cursor tests compare references only: an empty list is on both ends.
    bool CurrentIsFirst() const { return items_.empty() || cursor_ == items_.begin(); }
    bool CurrentIsLast() const {
        return items_.empty() || (cursor_ != items_.end() && std::next(cursor_) == items_.end());
    }
    bool CurrentIsZero() const { return cursor_ == items_.end(); }

private:
    static constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    static constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

    std::list<std::int32_t> items_;
    std::list<std::int32_t>::const_iterator cursor_ = items_.end();
    std::int32_t count_ = 0;
};

}  // namespace zan::testing
