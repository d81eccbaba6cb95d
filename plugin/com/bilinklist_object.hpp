// The COM class BiLinkList: the core list behind its default interface
// _BiLinkList. Failures (the overflow of Count) leave a member as its HRESULT
// with error information.
#pragma once

#include "Zan.h"
#include "list/BiLinkList.hpp"
#include "platform/com/com_object.hpp"
#include "plugin/plugin_state.hpp"

namespace zan::com {

class BiLinkListObject final : public ComObjectWithErrorInfo<DispatchImpl<_BiLinkList>> {
public:
    // For the class factory: a new list answered for `iid`.
    static HRESULT Create(REFIID iid, void** out);

    STDMETHODIMP get_Count(LONG* result) override;
    STDMETHODIMP put_Count(LONG vNewValue) override;
    STDMETHODIMP Append(LONG lngData) override;
    STDMETHODIMP DeleteCurr() override;
    STDMETHODIMP FindAndDelete(LONG DataItem) override;
    STDMETHODIMP CurrItemData(LONG* result) override;
    STDMETHODIMP SetCurrToNext() override;
    STDMETHODIMP SetCurrToPrev() override;
    STDMETHODIMP SetCurrToFirst() override;
    STDMETHODIMP SetCurrToLast() override;
    STDMETHODIMP SetCurrToFirstOccurenceOfData(LONG Data) override;
    STDMETHODIMP IsCurrentLast(VARIANT_BOOL* result) override;
    STDMETHODIMP IsCurrentFirst(VARIANT_BOOL* result) override;
    STDMETHODIMP IsCurrentZero(VARIANT_BOOL* result) override;

private:
    BiLinkList list_{ShowInformationBox};
};

}  // namespace zan::com
