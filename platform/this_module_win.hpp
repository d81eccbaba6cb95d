// The module that the calling code is linked into: Zan.dll inside the host,
// Hubkit.dll in the stand-in framework, the test program itself in the tests.
#pragma once

#include <windows.h>

#include <string>

namespace zan::platform {

HMODULE ThisModule() noexcept;
// Its file.
std::wstring ThisModulePath();

}  // namespace zan::platform
