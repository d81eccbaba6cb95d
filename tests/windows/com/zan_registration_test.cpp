// regsvr32 and regsvr32 /u on Zan.dll: the keys of both classes and of the
// type library appear, stay the same when registering again, and go away
// completely, without touching the framework's interface keys. Leaves the
// DLL registered, as the other tests of the build expect.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "tests/windows/com/zan_module.hpp"

namespace {

// Runs regsvr32 on the DLL and reads the outcome back from HKEY_CLASSES_ROOT. The single test
// registers twice, checks, unregisters, checks, unregisters once more and registers again, so the
// order of its steps matters. ExpectRegistered follows the links between the keys, from class to
// ProgID and library and back, while ExpectUnregistered only asks whether the top keys still
// exist. Both lists name the same classes, library and interfaces and have to change together.
constexpr wchar_t kPluginClsid[] = L"{01BC8843-4E48-4C71-B706-D8ED20CD4CD5}";
constexpr wchar_t kListClsid[] = L"{8C10A367-FEA2-4084-A3A8-05CF9275ED73}";
constexpr wchar_t kLibId[] = L"{D269CEB2-63A1-41F1-88B6-081527D1D59A}";
constexpr wchar_t kPlugInterface[] = L"Interface\\{576BAB97-E5BF-4B8A-8D7D-A6557E39BD0B}";

DWORD RunRegsvr32(const std::wstring& options) {
    return zan::testing::RunRegsvr32(options, zan::testing::ZanDllPath());
}

std::optional<std::wstring> Value(const std::wstring& key, const wchar_t* name = nullptr) {
    wchar_t value[1024];
    DWORD size = sizeof value;
    // The size goes in as bytes, 2048 for 1024 UTF-16 units. A null name reads the key's default
    // value. A missing key, a value that is no string and a text too long for the buffer all come
    // back as nullopt.
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

bool KeyExists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

bool SamePath(const std::optional<std::wstring>& a, const std::wstring& b) {
    // File names on Windows ignore case, so the comparison does too. A missing value equals no
    // path.
    return a && CompareStringOrdinal(a->c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

void ExpectRegistered() {
    const std::wstring dll = zan::testing::ZanDllPath();
    struct Class {
        const wchar_t* Clsid;
        const wchar_t* ProgId;
    };
    for (const Class c : {Class{kPluginClsid, L"Zan.clsPlugin"}, Class{kListClsid, L"Zan.BiLinkList"}}) {
        const std::wstring key = std::wstring(L"CLSID\\") + c.Clsid;
        EXPECT_TRUE(SamePath(Value(key + L"\\InprocServer32"), dll));
        EXPECT_EQ(Value(key + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
        EXPECT_EQ(Value(key + L"\\ProgID"), c.ProgId);
        EXPECT_EQ(Value(key + L"\\TypeLib"), kLibId);
        EXPECT_EQ(Value(std::wstring(c.ProgId) + L"\\CLSID"), c.Clsid);
    }
    const std::wstring library = std::wstring(L"TypeLib\\") + kLibId + L"\\1.0";
    // The language part may be the library's own 409 or the neutral 0, and the platform part
    // depends on whether the DLL is 32-bit or 64-bit, so one match among the four is enough.
    EXPECT_TRUE(SamePath(Value(library + L"\\409\\win32"), dll) || SamePath(Value(library + L"\\409\\win64"), dll) ||
                SamePath(Value(library + L"\\0\\win32"), dll) || SamePath(Value(library + L"\\0\\win64"), dll));
    for (const wchar_t* iid : {L"{B4805406-338D-4E17-B539-679A4F6E756B}", L"{B7605BAF-7FD2-4E24-AA61-3F332F5E6D93}"})
        EXPECT_EQ(Value(std::wstring(L"Interface\\") + iid + L"\\TypeLib"), kLibId);
}

void ExpectUnregistered() {
    // The whole LIBID key has to go, not just its version 1.0. An emptied key left behind also
    // fails here, because only its existence is asked.
    for (const std::wstring& key :
         {std::wstring(L"CLSID\\") + kPluginClsid, std::wstring(L"CLSID\\") + kListClsid,
          std::wstring(L"Zan.clsPlugin"), std::wstring(L"Zan.BiLinkList"), std::wstring(L"TypeLib\\") + kLibId,
          std::wstring(L"Interface\\{B4805406-338D-4E17-B539-679A4F6E756B}"),
          std::wstring(L"Interface\\{B7605BAF-7FD2-4E24-AA61-3F332F5E6D93}")})
        EXPECT_FALSE(KeyExists(key)) << std::string(key.begin(), key.end());
}

TEST(ZanRegistration, Regsvr32RegistersIdempotentlyAndUnregistersAllOfIt) {
    // Read before the first registration, so the check after unregistering holds on a machine with
    // the framework's key and on one without it.
    const bool frameworkInterface = KeyExists(kPlugInterface);

    ASSERT_EQ(RunRegsvr32(L"/s"), 0u);
    ASSERT_EQ(RunRegsvr32(L"/s"), 0u);
    ExpectRegistered();

    ASSERT_EQ(RunRegsvr32(L"/s /u"), 0u);
    ExpectUnregistered();
    EXPECT_EQ(KeyExists(kPlugInterface), frameworkInterface) << "the framework's key is the framework's";
    EXPECT_EQ(RunRegsvr32(L"/s /u"), 0u) << "unregistering twice";

    // This run starts with the keys gone, whereas the second run above found them all in place.
    ASSERT_EQ(RunRegsvr32(L"/s"), 0u);
    ExpectRegistered();
}

}  // namespace
