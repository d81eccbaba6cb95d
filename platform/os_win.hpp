// What only the Windows side needs beside the seam (os.hpp): the module that
// holds the calling code, and the conversions between the core's UTF-8 and
// the Windows API's UTF-16 (text_win.cpp, this_module_win.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zan::platform {

// The module that the calling code is linked into: Zan.dll inside the host,
// Hubkit.dll in the stand-in framework, the test program itself in the tests.
HMODULE ThisModule() noexcept;
// Its file.
std::wstring ThisModulePath();

std::wstring Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::wstring_view text);

}  // namespace zan::platform
