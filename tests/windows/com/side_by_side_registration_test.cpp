// The 32-bit and the 64-bit Zan.dll registered side by side, as on a 64-bit
// Windows with both installed (a 64-bit prefix has both registry views, and
// the two share the ProgIDs, the library's key and, under Wine, the interface
// keys): unregistering either leaves the other registered and working, and
// unregistering the second leaves no key of Zan in either view. The 32-bit
// DLL is the win32 preset's build; without it the cases are skipped.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Zan.h"
#include "platform/os_win.hpp"
#include "tests/windows/com/zan_module.hpp"

namespace {

using zan::platform::Utf16ToUtf8;
using zan::testing::GuidText;
using zan::testing::RunProgram;
using zan::testing::RunRegsvr32;
using zan::testing::SamePath;
using zan::testing::WindowsPath;
using zan::testing::ZanDllPath;

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// One build as its own programs see it: its DLLs, the system folder of its
// regsvr32 and cscript, its registry view and the library's name for it.
struct Build {
    const char* Name;
    std::wstring Zan;
    const wchar_t* SystemFolder;
    REGSAM View;
    const wchar_t* System;

    std::wstring Hubkit() const { return FolderOf(Zan) + L"\\Hubkit.dll"; }
    std::wstring Program(const wchar_t* name) const {
        wchar_t windows[MAX_PATH];
        GetSystemWindowsDirectoryW(windows, MAX_PATH);
        return std::wstring(windows) + L"\\" + SystemFolder + L"\\" + name;
    }
    DWORD Regsvr32(const wchar_t* options, const std::wstring& dll) const {
        return RunRegsvr32(options, dll, Program(L"regsvr32.exe"));
    }
};

const Build& ThirtyTwoBit() {
    static const Build build{"32-bit", WindowsPath(ZAN_WIN32_DLL), L"SysWOW64", KEY_WOW64_32KEY, L"win32"};
    return build;
}

const Build& SixtyFourBit() {
    static const Build build{"64-bit", ZanDllPath(), L"System32", KEY_WOW64_64KEY, L"win64"};
    return build;
}

// The default value of a key in one registry view; nothing when the key is absent.
std::optional<std::wstring> DefaultValue(const std::wstring& path, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return std::nullopt;
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    RegGetValueW(key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
    RegCloseKey(key);
    return std::wstring(value);
}

const CLSID* const kClasses[] = {&CLSID_BiLinkList, &CLSID_clsPlugin};
const wchar_t* const kProgIds[] = {L"Zan.BiLinkList", L"Zan.clsPlugin"};
const IID* const kInterfaces[] = {&IID__BiLinkList, &IID__clsPlugin};

std::wstring LibraryKey() { return L"TypeLib\\" + GuidText(LIBID_Zan); }

void ExpectRegistered(const Build& build) {
    SCOPED_TRACE(build.Name);
    const auto expectPath = [&](const std::wstring& key, REGSAM view) {
        const auto path = DefaultValue(key, view);
        EXPECT_TRUE(path && SamePath(*path, build.Zan))
            << Utf16ToUtf8(key) << ": " << Utf16ToUtf8(path.value_or(L"none"));
    };
    for (const CLSID* clsid : kClasses) expectPath(L"CLSID\\" + GuidText(*clsid) + L"\\InprocServer32", build.View);
    for (const wchar_t* progId : kProgIds)
        EXPECT_TRUE(DefaultValue(std::wstring(progId) + L"\\CLSID", 0).has_value()) << Utf16ToUtf8(progId);
    for (const wchar_t* locale : {L"409", L"0"})
        expectPath(LibraryKey() + L"\\1.0\\" + locale + L"\\" + build.System, 0);
    for (const IID* iid : kInterfaces) {
        const std::wstring key = L"Interface\\" + GuidText(*iid);
        EXPECT_EQ(DefaultValue(key + L"\\TypeLib", build.View), GuidText(LIBID_Zan)) << Utf16ToUtf8(key);
        EXPECT_TRUE(DefaultValue(key + L"\\ProxyStubClsid32", build.View).has_value()) << Utf16ToUtf8(key);
    }
}

void ExpectUnregistered(const Build& build) {
    SCOPED_TRACE(build.Name);
    for (const CLSID* clsid : kClasses)
        EXPECT_FALSE(DefaultValue(L"CLSID\\" + GuidText(*clsid), build.View).has_value());
    for (const wchar_t* locale : {L"409", L"0"})
        EXPECT_FALSE(DefaultValue(LibraryKey() + L"\\1.0\\" + locale + L"\\" + build.System, 0).has_value());
}

void ExpectNothingLeft() {
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        for (const CLSID* clsid : kClasses)
            EXPECT_FALSE(DefaultValue(L"CLSID\\" + GuidText(*clsid), view).has_value())
                << Utf16ToUtf8(GuidText(*clsid));
        for (const IID* iid : kInterfaces)
            EXPECT_FALSE(DefaultValue(L"Interface\\" + GuidText(*iid), view).has_value())
                << Utf16ToUtf8(GuidText(*iid));
    }
    for (const wchar_t* progId : kProgIds) EXPECT_FALSE(DefaultValue(progId, 0).has_value()) << Utf16ToUtf8(progId);
    EXPECT_FALSE(DefaultValue(LibraryKey(), 0).has_value());
}

// The build's own script host makes both classes by ProgID and calls them
// late bound, through the library.
void ExpectScriptWorks(const Build& build) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring script = std::wstring(folder) + L"side_by_side.vbs";
    std::ofstream(std::filesystem::path(script), std::ios::binary)
        << "Set l = CreateObject(\"Zan.BiLinkList\")\r\n"
           "l.Append 5 : l.Append 7\r\n"
           "Set p = CreateObject(\"Zan.clsPlugin\")\r\n"
           "p.IPlug_MyPluginIndex = 3\r\n"
           "WScript.Echo l.Count & \" \" & p.IPlug_PluginType & \" \" & p.IPlug_MyPluginIndex\r\n";
    const auto run = RunProgram(L"\"" + build.Program(L"cscript.exe") + L"\" //nologo \"" + script + L"\"");
    DeleteFileW(script.c_str());
    EXPECT_EQ(run.Output, "2 2 3\r\n") << build.Name << " cscript, exit code " << run.ExitCode;
}

struct Order {
    const char* Name;
    const Build& (*First)();
    const Build& (*Second)();
};
void PrintTo(const Order& order, std::ostream* out) { *out << order.Name; }

class SideBySide : public ::testing::TestWithParam<Order> {
protected:
    void SetUp() override {
        if (GetFileAttributesW(ThirtyTwoBit().Zan.c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "no 32-bit build at " << ZAN_WIN32_DLL << " (build the win32 preset first)";
        for (const Build* build : {&ThirtyTwoBit(), &SixtyFourBit()}) {
            ASSERT_EQ(build->Regsvr32(L"/s", build->Hubkit()), 0u) << build->Name;
            ASSERT_EQ(build->Regsvr32(L"/s", build->Zan), 0u) << build->Name;
        }
    }
    // The prefix as the other tests expect it: the built DLL registered, the 32-bit build not.
    void TearDown() override {
        if (IsSkipped()) return;
        EXPECT_EQ(ThirtyTwoBit().Regsvr32(L"/s /u", ThirtyTwoBit().Zan), 0u);
        EXPECT_EQ(ThirtyTwoBit().Regsvr32(L"/s /u", ThirtyTwoBit().Hubkit()), 0u);
        EXPECT_EQ(RunRegsvr32(L"/s", ZanDllPath()), 0u);
    }
};

TEST_P(SideBySide, UnregisteringOneLeavesTheOtherWorkingAndTheSecondLeavesNothing) {
    const Build& first = GetParam().First();
    const Build& second = GetParam().Second();
    ExpectRegistered(first);
    ExpectRegistered(second);

    ASSERT_EQ(first.Regsvr32(L"/s /u", first.Zan), 0u);
    ExpectUnregistered(first);
    ExpectRegistered(second);
    ExpectScriptWorks(second);

    ASSERT_EQ(second.Regsvr32(L"/s /u", second.Zan), 0u);
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, SideBySide,
                         ::testing::Values(Order{"SixtyFourBitFirst", SixtyFourBit, ThirtyTwoBit},
                                           Order{"ThirtyTwoBitFirst", ThirtyTwoBit, SixtyFourBit}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
