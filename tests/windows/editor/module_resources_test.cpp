// Only the plug-in shows the plug-in's version information: the framework
// stand-in and the editor tool are other products.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/os_win.hpp"
#include "tests/windows/com/zan_module.hpp"

namespace {

// ProductName of the module's version information; empty when it has none.
std::string ProductName(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductName", reinterpret_cast<void**>(&value),
                        &length))
        return {};
    return zan::platform::Utf16ToUtf8(std::wstring(value, length > 0 ? length - 1 : 0));
}

TEST(ModuleResources, OnlyZanDllCarriesThePluginsVersionInformation) {
    struct Case {
        const char* path;
        const char* productName;
    };
    for (const Case& c : {Case{ZAN_DLL, "Vantor Plugin - Meshpatch"}, Case{HUBKIT_DLL, ""}, Case{MESHPATCH_EXE, ""}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ProductName(zan::testing::WindowsPath(c.path)), c.productName);
    }
}

}  // namespace
