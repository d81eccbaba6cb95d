/*
 * Keeps the chain of items and the cursor consistent through insertion, deletion and search.
 * FirstItem and LastItem are both null when the list is empty, and the outer links of the end
 * items are null. The cursor may be null while items remain: Append then adds at the end, and
 * DeleteCurr does nothing.
 */
#include "list/BiLinkList.hpp"

#include <cstring>
#include <limits>

#include "errors/error_record.hpp"

namespace zan {

// 12 bytes in a 32-bit process; item references are pointers everywhere.
struct BiLinkList::ListItem {
    std::int32_t Data;
    ListItem* Next;
    ListItem* Prev;
};

BiLinkList::BiLinkList(ShowMessage showMessage) : ShowMessage_(showMessage), HeapHandle(platform::CreatePrivateHeap()) {
    static_assert(sizeof(void*) != 4 || sizeof(ListItem) == 12);
    // The failure is shown, not raised, so the constructor still completes, with a null handle.
    if (!HeapHandle) ShowMessage_("Failed creating Heap Memory.");
}

// Destroying the heap releases the remaining items at once, so no walk over the chain is needed.
BiLinkList::~BiLinkList() { platform::DestroyPrivateHeap(HeapHandle); }

// Item blocks are raw heap memory: each accessor copies one field.
void BiLinkList::SetItemData(ItemRef item, std::int32_t value) noexcept {
    std::memcpy(&item->Data, &value, sizeof value);
}
void BiLinkList::SetItemNext(ItemRef item, ItemRef reference) noexcept {
    std::memcpy(&item->Next, &reference, sizeof reference);
}
void BiLinkList::SetItemPrev(ItemRef item, ItemRef reference) noexcept {
    std::memcpy(&item->Prev, &reference, sizeof reference);
}
std::int32_t BiLinkList::GetItemData(ItemRef item) noexcept {
    std::int32_t value;
    std::memcpy(&value, &item->Data, sizeof value);
    return value;
}
BiLinkList::ItemRef BiLinkList::GetItemNext(ItemRef item) noexcept {
    ItemRef reference;
    std::memcpy(&reference, &item->Next, sizeof reference);
    return reference;
}
BiLinkList::ItemRef BiLinkList::GetItemPrev(ItemRef item) noexcept {
    ItemRef reference;
    std::memcpy(&reference, &item->Prev, sizeof reference);
    return reference;
}

void BiLinkList::Append(std::int32_t lngData) {
    // Checked before allocating, so an overflow leaves the list unchanged. The count can be
    // written from outside, so it may reach the limit with few items.
    if (Count_ == std::numeric_limits<std::int32_t>::max()) RaiseRuntimeError(rt::Overflow);
    auto* item = static_cast<ItemRef>(platform::AllocateFromHeap(HeapHandle, sizeof(ListItem)));
    // On failure neither the links, the cursor nor the count have changed.
    if (!item) {
        ShowMessage_("Failed allocating memory.");
        return;
    }
    SetItemData(item, lngData);
    if (!FirstItem) {
        FirstItem = item;
        SetItemNext(item, nullptr);
        SetItemPrev(item, nullptr);
        LastItem = item;
    } else if (!CurrentItem) {
        SetItemNext(LastItem, item);
        SetItemPrev(item, LastItem);
        SetItemNext(item, nullptr);
        LastItem = item;
    } else {
        // Read before the cursor's link is overwritten, or the rest of the chain would be lost.
        // With 1, 3 and the cursor on 1, appending 2 gives 1, 2, 3.
        const ItemRef after = GetItemNext(CurrentItem);
        SetItemNext(CurrentItem, item);
        SetItemPrev(item, CurrentItem);
        SetItemNext(item, after);
        if (after)
            SetItemPrev(after, item);
        else
            LastItem = item;
    }
    // The new item becomes current, so repeated calls store values in call order.
    CurrentItem = item;
    ++Count_;
}

// The cursor moves to the following item, or to null if there is none: in 1, 2, 3, deleting 2
// leaves it on 3, and deleting 3 leaves it null.
void BiLinkList::DeleteCurr() {
    const ItemRef item = CurrentItem;
    if (!item) return;
    // Also takes the only item, whose null successor then clears all three pointers.
    if (item == FirstItem) {
        const ItemRef after = GetItemNext(item);
        if (after) SetItemPrev(after, nullptr);
        platform::FreeToHeap(HeapHandle, item);
        FirstItem = CurrentItem = after;
        if (!after) LastItem = nullptr;
    } else if (item == LastItem) {
        const ItemRef before = GetItemPrev(item);
        platform::FreeToHeap(HeapHandle, item);
        LastItem = before;
        if (before) SetItemNext(before, nullptr);
        CurrentItem = nullptr;
    } else {
        // Both neighbours are read before the block that holds the links is freed.
        const ItemRef after = GetItemNext(item);
        const ItemRef before = GetItemPrev(item);
        SetItemNext(before, after);
        SetItemPrev(after, before);
        platform::FreeToHeap(HeapHandle, item);
        CurrentItem = after;
    }
    // The item is gone even when the count cannot follow.
    if (Count_ == std::numeric_limits<std::int32_t>::min()) RaiseRuntimeError(rt::Overflow);
    // Steps from whatever was last written: after Count(0), a deletion leaves -1.
    --Count_;
}

BiLinkList::ItemRef BiLinkList::FindFirst(std::int32_t value) const noexcept {
    ItemRef item = FirstItem;
    while (item && GetItemData(item) != value) item = GetItemNext(item);
    return item;
}

void BiLinkList::FindAndDelete(std::int32_t DataItem) {
    // When no item matches, the cursor is lost and nothing is deleted.
    CurrentItem = FindFirst(DataItem);
    if (CurrentItem) DeleteCurr();
}

std::int32_t BiLinkList::CurrItemData() const {
    if (!CurrentItem) {
        ShowMessage_("CurrentItem pointer points to an invalid Item!");
        // 0 can also be a stored value; IsCurrentZero tells the two cases apart.
        return 0;
    }
    return GetItemData(CurrentItem);
}

void BiLinkList::SetCurrToNext() noexcept {
    // Stepping past the last item gives null, and further steps in either direction stay there.
    if (CurrentItem) CurrentItem = GetItemNext(CurrentItem);
}

void BiLinkList::SetCurrToPrev() noexcept {
    if (CurrentItem) CurrentItem = GetItemPrev(CurrentItem);
}

void BiLinkList::SetCurrToFirstOccurenceOfData(std::int32_t Data) noexcept { CurrentItem = FindFirst(Data); }

}  // namespace zan
