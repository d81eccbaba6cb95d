// regsvr32 as installers and users run it, in any order: every run ends with
// exit code 0, unregistering leaves HKEY_CLASSES_ROOT with exactly the keys it
// had before the first registration, the framework's keys stay as they were,
// and a copy in a folder whose name holds spaces and non-ASCII letters is
// registered under that very path and can be created from there. Leaves the
// built DLL registered, as the other tests of the build expect.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Zan.h"
#include "platform/com/com_ptr.hpp"
#include "platform/os_win.hpp"
#include "tests/windows/com/zan_module.hpp"

namespace {

using zan::testing::GuidText;
using zan::testing::RunRegsvr32;
using zan::testing::SamePath;
using zan::testing::ZanDllPath;

// The names of the keys right under HKCR and its three big folders: a key
// that registration adds anywhere a COM server writes shows here.
std::set<std::wstring> KeyNames() {
    std::set<std::wstring> names;
    for (const std::wstring folder : {L"", L"CLSID", L"Interface", L"TypeLib"}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, folder.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD length = 256;
            if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.insert(folder + L"\\" + name);
        }
        RegCloseKey(key);
    }
    return names;
}

// A subtree with every value, as "key|name" -> data.
void ReadTree(const std::wstring& path, std::map<std::wstring, std::vector<BYTE>>& into) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    into[path + L"|"];
    wchar_t name[256];
    BYTE data[2048];
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = 256;
        DWORD size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, nullptr, data, &size) != ERROR_SUCCESS) break;
        into[path + L"|" + name].assign(data, data + size);
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.push_back(name);
    }
    RegCloseKey(key);
    for (const auto& child : children) ReadTree(path + L"\\" + child, into);
}

// The framework's own registration, which ours must never touch.
std::map<std::wstring, std::vector<BYTE>> FrameworkKeys() {
    std::map<std::wstring, std::vector<BYTE>> keys;
    for (const std::wstring& path :
         {L"Interface\\" + GuidText(IID_IPlug), L"Interface\\" + GuidText(IID_ActionUndoRedo),
          L"CLSID\\" + GuidText(CLSID_HostServices), L"CLSID\\" + GuidText(CLSID_UndoStack),
          L"TypeLib\\" + GuidText(LIBID_Hubkit)})
        ReadTree(path, keys);
    return keys;
}

std::wstring RegisteredServer(REFCLSID clsid) {
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    const std::wstring key = L"CLSID\\" + GuidText(clsid) + L"\\InprocServer32";
    RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
}

// A copy of the DLL in a folder of the build tree named with spaces and letters beyond ASCII.
class OddlyPlacedCopy {
public:
    OddlyPlacedCopy() {
        const std::wstring built = ZanDllPath();
        folder_ = built.substr(0, built.find_last_of(L'\\')) + L"\\Zan f\u00fcr \u00c4rger \u00df \u0416";
        CreateDirectoryW(folder_.c_str(), nullptr);
        path_ = folder_ + L"\\Zan.dll";
        ok_ = CopyFileW(built.c_str(), path_.c_str(), FALSE);
    }
    ~OddlyPlacedCopy() {
        DeleteFileW(path_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    OddlyPlacedCopy(const OddlyPlacedCopy&) = delete;
    OddlyPlacedCopy& operator=(const OddlyPlacedCopy&) = delete;

    bool Made() const { return ok_; }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring folder_;
    std::wstring path_;
    bool ok_ = false;
};

class RegistrationCycles : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring built = ZanDllPath();
        const std::wstring hubkit = built.substr(0, built.find_last_of(L'\\')) + L"\\Hubkit.dll";
        ASSERT_EQ(RunRegsvr32(L"/s", hubkit), 0u);
        ASSERT_EQ(RunRegsvr32(L"/s /u", built), 0u);
        clean = KeyNames();
        framework = FrameworkKeys();
        ASSERT_FALSE(framework.empty());
    }
    void TearDown() override { EXPECT_EQ(RunRegsvr32(L"/s", ZanDllPath()), 0u); }

    void ExpectAsBefore(const char* after) {
        const auto now = KeyNames();
        for (const auto& name : now)
            EXPECT_TRUE(clean.count(name)) << "stray key after " << after << ": " << zan::platform::Utf16ToUtf8(name);
        for (const auto& name : clean)
            EXPECT_TRUE(now.count(name)) << "key lost after " << after << ": " << zan::platform::Utf16ToUtf8(name);
        EXPECT_TRUE(FrameworkKeys() == framework) << "the framework's keys changed after " << after;
    }

    std::set<std::wstring> clean;
    std::map<std::wstring, std::vector<BYTE>> framework;
};

TEST_F(RegistrationCycles, AnyOrderOfRunsEndsCleanAndLeavesTheFrameworkAlone) {
    EXPECT_EQ(RunRegsvr32(L"/s /u", ZanDllPath()), 0u) << "unregistering what is not registered";
    ExpectAsBefore("unregistering without a registration");

    for (const wchar_t* options : {L"/s", L"/s", L"/s /u", L"/s /u", L"/s", L"/s /u"}) {
        EXPECT_EQ(RunRegsvr32(options, ZanDllPath()), 0u) << zan::platform::Utf16ToUtf8(options);
        EXPECT_TRUE(FrameworkKeys() == framework) << "the framework's keys changed";
    }
    ExpectAsBefore("registering twice and unregistering twice");
}

TEST_F(RegistrationCycles, AnOddlyNamedFolderIsRegisteredAsItIsSpelled) {
    OddlyPlacedCopy copy;
    ASSERT_TRUE(copy.Made());
    ASSERT_EQ(RunRegsvr32(L"/s", copy.Path()), 0u);
    for (const CLSID* clsid : {&CLSID_clsPlugin, &CLSID_BiLinkList})
        EXPECT_TRUE(SamePath(RegisteredServer(*clsid), copy.Path()))
            << zan::platform::Utf16ToUtf8(RegisteredServer(*clsid));
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        zan::com::ComPtr<_BiLinkList> list;
        EXPECT_EQ(CoCreateInstance(CLSID_BiLinkList, nullptr, CLSCTX_INPROC_SERVER, IID__BiLinkList,
                                   reinterpret_cast<void**>(list.Put())),
                  S_OK);
        LONG count = -1;
        if (list) {
            EXPECT_EQ(list->get_Count(&count), S_OK);
        }
        EXPECT_EQ(count, 0);
        list.Reset();
        CoUninitialize();
    }
    EXPECT_EQ(RunRegsvr32(L"/s /u", copy.Path()), 0u);
    ExpectAsBefore("registering and unregistering the copy");
}

}  // namespace
