// The version resource, read back from this program's file as Explorer and
// regsvr32 read it from Zan.dll.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/os_win.hpp"
#include "resources/version.h"

namespace zan::platform {
namespace {

// SetUp loads the whole version block into data_, and the helpers below look values up inside it.
// Every test therefore starts from a freshly read block.
class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t path[MAX_PATH] = {};
        // A null module means the running program, so the resource has to be linked into this
        // test's own executable.
        ASSERT_GT(::GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
        const DWORD size = ::GetFileVersionInfoSizeW(path, nullptr);
        ASSERT_GT(size, 0u);
        data_.resize(size);
        ASSERT_TRUE(::GetFileVersionInfoW(path, 0, size, data_.data()));
    }

    // The pointer returned leads into data_ and is not a copy, so it lasts only as long as the
    // fixture. A path the block does not hold gives null.
    void* Query(const std::wstring& path, UINT& length) {
        void* value = nullptr;
        length = 0;
        if (!::VerQueryValueW(data_.data(), path.c_str(), &value, &length)) return nullptr;
        return value;
    }

    std::optional<std::string> StringValue(const std::string& name) {
        UINT length = 0;
        // 040904B0 is the language 0x0409 followed by the code page 0x04B0, which is 1200: the
        // same pair that the translation test below expects.
        auto* text = static_cast<const wchar_t*>(Query(L"\\StringFileInfo\\040904B0\\" + Utf8ToUtf16(name), length));
        if (!text) return std::nullopt;
        return Utf16ToUtf8(text);
    }

private:
    std::vector<char> data_;
};

TEST_F(VersionResource, NumbersTheFileAndProductOneZeroZeroZero) {
    UINT length = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\", length));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The high word is the major number and the low word the minor one, so 0x00010000 is 1.0; the
    // LS half holds the last two numbers, 0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionResource, IsUsEnglishInUnicode) {
    UINT length = 0;
    const auto* translation = static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation", length));
    ASSERT_NE(translation, nullptr);
    // One translation is two 16-bit words, language and code page, so four bytes mean exactly one.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

// The licence's copyright line, which the version information repeats.
std::string LicenceCopyright() {
    // If the file cannot be opened the loop never runs, and the fallback text makes the comparison
    // fail with the path in its message.
    std::ifstream licence(MESHPATCH_LICENSE);
    for (std::string line; std::getline(licence, line);)
        if (line.starts_with("Copyright ")) return line;
    return "no copyright line in " MESHPATCH_LICENSE;
}

TEST_F(VersionResource, NamesTheProduct) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ProductName", "Vantor Plugin - Meshpatch"},
        {"Comments", "Vantor Plugin - Meshpatch"},
        {"FileVersion", "1.00"},
        {"ProductVersion", "1.00"},
        {"InternalName", "Zan"},
        {"OriginalFilename", "Zan.dll"},
        {"CompanyName", ZAN_COMPANY_NAME},
        {"LegalCopyright", LicenceCopyright()},
        {"OLESelfRegister", ""},
    };
    // A missing name comes back as nullopt, which equals no text, so an absent entry fails here.
    for (const auto& [name, value] : expected) EXPECT_EQ(StringValue(name), value) << name;
}

TEST(IconResource, IsOneTwentyFourPixelSixteenColourImage) {
    const HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    // GRPICONDIR: reserved, type, count; then entries of width, height, colours, reserved, planes, bits, bytes, id.
    const auto* group = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, found)));
    ASSERT_NE(group, nullptr);
    // The fields are little-endian 16-bit numbers, put together bytewise.
    ASSERT_EQ(group[4] | group[5] << 8, 1);
    const BYTE* entry = group + 6;
    EXPECT_EQ(entry[0], 24);
    EXPECT_EQ(entry[1], 24);
    EXPECT_EQ(entry[2], 16);
    // Four bits a pixel make the 16 colours checked above.
    EXPECT_EQ(entry[6] | entry[7] << 8, 4);
    EXPECT_NE(::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)), nullptr);
}

}  // namespace
}  // namespace zan::platform
