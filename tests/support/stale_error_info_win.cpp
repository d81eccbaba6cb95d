/*
 * Creates a COM error object, fills in the stale texts and hands its IErrorInfo interface to
 * SetErrorInfo, which makes it the calling thread's current error.
 */
#include <windows.h>
#include <oaidl.h>

#include <new>

#include "platform/com/bstr.hpp"
#include "platform/com/com_ptr.hpp"
#include "tests/support/stale_error_info.hpp"

namespace zan::testing {

void LeaveStaleErrorInfo() {
    com::ComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.Put()))) throw std::bad_alloc();
    create->SetSource(com::Bstr(kStaleSource).Get());
    create->SetDescription(com::Bstr(kStaleDescription).Get());
    SetErrorInfo(0, create.As<IErrorInfo>().Get());
}

}  // namespace zan::testing
