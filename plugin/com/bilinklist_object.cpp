/*
 * Forwards the calls of the COM interface _BiLinkList to a core list. The members wrap their call
 * on list_ in a lambda for Member, and those with an out pointer pass it along so that the answer
 * is converted and written there. They work on the one list_ this object owns, so a call sees what
 * earlier calls left in it.
 */
#include "plugin/com/bilinklist_object.hpp"

#include "platform/com/members.hpp"

namespace zan::com {

// The object made here holds a list_ of its own, so two creations share no items.
HRESULT BiLinkListObject::Create(REFIID iid, void** out) {
    return CreateObject<BiLinkListObject, _BiLinkList>(iid, out);
}

STDMETHODIMP BiLinkListObject::get_Count(LONG* result) {
    return Member<_BiLinkList>(result, [&] { return list_.Count(); });
}
STDMETHODIMP BiLinkListObject::put_Count(LONG vNewValue) {
    // No range is tested here; the value goes to the list's own setter, and an error raised there
    // becomes an HRESULT instead of crossing the COM boundary as an exception.
    return Member<_BiLinkList>([&] { list_.Count(vNewValue); });
}
STDMETHODIMP BiLinkListObject::Append(LONG lngData) {
    return Member<_BiLinkList>([&] { list_.Append(lngData); });
}
STDMETHODIMP BiLinkListObject::DeleteCurr() {
    return Member<_BiLinkList>([&] { list_.DeleteCurr(); });
}
STDMETHODIMP BiLinkListObject::FindAndDelete(LONG DataItem) {
    return Member<_BiLinkList>([&] { list_.FindAndDelete(DataItem); });
}
STDMETHODIMP BiLinkListObject::CurrItemData(LONG* result) {
    return Member<_BiLinkList>(result, [&] { return list_.CurrItemData(); });
}
STDMETHODIMP BiLinkListObject::SetCurrToNext() {
    return Member<_BiLinkList>([&] { list_.SetCurrToNext(); });
}
STDMETHODIMP BiLinkListObject::SetCurrToPrev() {
    return Member<_BiLinkList>([&] { list_.SetCurrToPrev(); });
}
STDMETHODIMP BiLinkListObject::SetCurrToFirst() {
    return Member<_BiLinkList>([&] { list_.SetCurrToFirst(); });
}
STDMETHODIMP BiLinkListObject::SetCurrToLast() {
    return Member<_BiLinkList>([&] { list_.SetCurrToLast(); });
}
STDMETHODIMP BiLinkListObject::SetCurrToFirstOccurenceOfData(LONG Data) {
    return Member<_BiLinkList>([&] { list_.SetCurrToFirstOccurenceOfData(Data); });
}
STDMETHODIMP BiLinkListObject::IsCurrentLast(VARIANT_BOOL* result) {
    // COM's true is -1, not 1, so the answer is left to Member to convert for the VARIANT_BOOL.
    return Member<_BiLinkList>(result, [&] { return list_.IsCurrentLast(); });
}
STDMETHODIMP BiLinkListObject::IsCurrentFirst(VARIANT_BOOL* result) {
    return Member<_BiLinkList>(result, [&] { return list_.IsCurrentFirst(); });
}
STDMETHODIMP BiLinkListObject::IsCurrentZero(VARIANT_BOOL* result) {
    return Member<_BiLinkList>(result, [&] { return list_.IsCurrentZero(); });
}

}  // namespace zan::com
