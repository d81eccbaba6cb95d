/*
 * Converts between BSTR and UTF-8 by way of explicit lengths, so zero characters inside a text do
 * not cut it short.
 */
#include "platform/com/bstr.hpp"

#include <windows.h>

#include <new>

#include "platform/os_win.hpp"

namespace zan::com {

std::string FromBstr(BSTR value) { return value ? platform::Utf16ToUtf8({value, SysStringLen(value)}) : std::string(); }

BSTR ToBstr(std::string_view utf8) {
    const std::wstring wide = platform::Utf8ToUtf16(utf8);
    BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    // Null here means no memory.
    if (!result) throw std::bad_alloc();
    return result;
}

}  // namespace zan::com
