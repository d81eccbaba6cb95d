// The STRINGTABLE of the module that holds this code: Zan.dll inside the
// host, the test program itself in the tests.
#include <windows.h>

#include "platform/os.hpp"
#include "platform/os_win.hpp"

namespace zan::platform::os {

std::optional<std::string> LoadStringResource(std::int32_t id) {
    // Resource ids are 16 bits; LoadStringW would drop the high half and find another string.
    if (id < 0 || id > 0xFFFF) return std::nullopt;
    const wchar_t* text = nullptr;
    // With a buffer size of 0 LoadStringW hands out the resource's own text, which is not terminated.
    const int length = ::LoadStringW(ThisModule(), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0) return std::nullopt;
    return Utf16ToUtf8({text, static_cast<std::size_t>(length)});
}

}  // namespace zan::platform::os
