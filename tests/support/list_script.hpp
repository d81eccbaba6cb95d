// A compact way to drive a list in tests: "A1 A2 F D" appends 1 and 2, moves
// to the first item and deletes it. A<n> Append, D DeleteCurr, X<n>
// FindAndDelete, N SetCurrToNext, P SetCurrToPrev, F SetCurrToFirst,
// L SetCurrToLast, O<n> SetCurrToFirstOccurenceOfData, C<n> write Count.
#pragma once

#include <string_view>

#include "list/BiLinkList.hpp"

namespace zan::testing {

void RunListScript(BiLinkList& list, std::string_view script);

}  // namespace zan::testing
