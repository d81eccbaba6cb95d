#include "plugin/com/bilinklist_object.hpp"

#include "platform/com/com_error.hpp"
#include "plugin/com/com_members.hpp"

namespace zan::com {

namespace {

template <class Body>
HRESULT Member(Body&& body) noexcept {
    return Guarded(IID__BiLinkList, std::forward<Body>(body));
}

}  // namespace

HRESULT BiLinkListObject::Create(REFIID iid, void** out) { return CreateAs<BiLinkListObject, _BiLinkList>(iid, out); }

STDMETHODIMP BiLinkListObject::get_Count(LONG* result) {
    return Member([&] { SetOut(result, list_.Count()); });
}
STDMETHODIMP BiLinkListObject::put_Count(LONG vNewValue) {
    return Member([&] { list_.Count(vNewValue); });
}
STDMETHODIMP BiLinkListObject::Append(LONG lngData) {
    return Member([&] { list_.Append(lngData); });
}
STDMETHODIMP BiLinkListObject::DeleteCurr() {
    return Member([&] { list_.DeleteCurr(); });
}
STDMETHODIMP BiLinkListObject::FindAndDelete(LONG DataItem) {
    return Member([&] { list_.FindAndDelete(DataItem); });
}
STDMETHODIMP BiLinkListObject::CurrItemData(LONG* result) {
    return Member([&] { SetOut(result, list_.CurrItemData()); });
}
STDMETHODIMP BiLinkListObject::SetCurrToNext() {
    return Member([&] { list_.SetCurrToNext(); });
}
STDMETHODIMP BiLinkListObject::SetCurrToPrev() {
    return Member([&] { list_.SetCurrToPrev(); });
}
STDMETHODIMP BiLinkListObject::SetCurrToFirst() {
    return Member([&] { list_.SetCurrToFirst(); });
}
STDMETHODIMP BiLinkListObject::SetCurrToLast() {
    return Member([&] { list_.SetCurrToLast(); });
}
STDMETHODIMP BiLinkListObject::SetCurrToFirstOccurenceOfData(LONG Data) {
    return Member([&] { list_.SetCurrToFirstOccurenceOfData(Data); });
}
STDMETHODIMP BiLinkListObject::IsCurrentLast(VARIANT_BOOL* result) {
    return Member([&] { SetOut(result, list_.IsCurrentLast() ? VARIANT_TRUE : VARIANT_FALSE); });
}
STDMETHODIMP BiLinkListObject::IsCurrentFirst(VARIANT_BOOL* result) {
    return Member([&] { SetOut(result, list_.IsCurrentFirst() ? VARIANT_TRUE : VARIANT_FALSE); });
}
STDMETHODIMP BiLinkListObject::IsCurrentZero(VARIANT_BOOL* result) {
    return Member([&] { SetOut(result, list_.IsCurrentZero() ? VARIANT_TRUE : VARIANT_FALSE); });
}

}  // namespace zan::com
