// UTF-8 (the core's strings) to UTF-16 (the Windows API's) and back.
#pragma once

#include <string>
#include <string_view>

namespace zan::platform {

std::wstring Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::wstring_view text);

}  // namespace zan::platform
