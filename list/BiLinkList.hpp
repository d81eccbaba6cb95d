// A doubly linked list of 32-bit values with one cursor, the current item.
// Every read, insertion and deletion happens at the cursor. Items live in a
// private heap of the list, destroyed whole with the list. What goes wrong
// inside it (no heap, no memory, no current item) is shown to the user with
// the function the list is given when it is made.
#pragma once

#include <cstdint>

#include "contract/host_services.hpp"
#include "platform/os.hpp"

namespace zan {

class BiLinkList {
public:
    using ShowMessage = void (*)(const std::string& text);

    explicit BiLinkList(ShowMessage showMessage);
    ~BiLinkList();
    BiLinkList(const BiLinkList&) = delete;
    BiLinkList& operator=(const BiLinkList&) = delete;

    // A plain stored value: written counts are kept, never recounted.
    std::int32_t Count() const noexcept { return Count_; }
    void Count(std::int32_t vNewValue) noexcept { Count_ = vNewValue; }

    void Append(std::int32_t lngData);
    void DeleteCurr();
    void FindAndDelete(std::int32_t DataItem);
    std::int32_t CurrItemData() const;
    void SetCurrToNext() noexcept;
    void SetCurrToPrev() noexcept;
    void SetCurrToFirst() noexcept { CurrentItem = FirstItem; }
    void SetCurrToLast() noexcept { CurrentItem = LastItem; }
    void SetCurrToFirstOccurenceOfData(std::int32_t Data) noexcept;
    bool IsCurrentLast() const noexcept { return CurrentItem == LastItem; }
    bool IsCurrentFirst() const noexcept { return CurrentItem == FirstItem; }
    bool IsCurrentZero() const noexcept { return CurrentItem == nullptr; }

private:
    struct ListItem;
    using ItemRef = ListItem*;

    static void SetItemData(ItemRef item, std::int32_t value) noexcept;
    static void SetItemNext(ItemRef item, ItemRef reference) noexcept;
    static void SetItemPrev(ItemRef item, ItemRef reference) noexcept;
    static std::int32_t GetItemData(ItemRef item) noexcept;
    static ItemRef GetItemNext(ItemRef item) noexcept;
    static ItemRef GetItemPrev(ItemRef item) noexcept;

    ItemRef FindFirst(std::int32_t value) const noexcept;

    ShowMessage ShowMessage_;
    std::int32_t Count_ = 0;
    ItemRef FirstItem = nullptr;
    ItemRef LastItem = nullptr;
    ItemRef CurrentItem = nullptr;
    platform::HeapHandle HeapHandle = nullptr;
};

}  // namespace zan
