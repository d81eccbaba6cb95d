// The STRINGTABLE resource linked into this program, read back through the seam
// with LoadStringW: the same texts as the list they are generated from.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/os.hpp"

namespace zan::platform {
namespace {

const std::vector<std::pair<std::int32_t, std::string>> kTable = {
#define ZAN_STRING(id, text) {id, text},
#include "resources/strings.def"
#undef ZAN_STRING
};

TEST(WindowsStringTable, HoldsEveryStringOfTheList) {
    ASSERT_EQ(kTable.size(), 16u);
    for (const auto& [id, text] : kTable) EXPECT_EQ(LoadStringResource(id), text) << "id " << id;
}

TEST(WindowsStringTable, KnowsNoOtherIds) {
    // 65637 shares its low 16 bits with 101.
    for (std::int32_t id : {0, 5, 100, 108, 200, 210, 65637, -1})
        EXPECT_EQ(LoadStringResource(id), std::nullopt) << "id " << id;
}

TEST(WindowsStringTable, IsInUsEnglish) {
    // Strings live in blocks of 16 ids: block 7 holds 96..111, block 13 holds 192..207, block 14 holds 208..223.
    for (WORD block : {7, 13, 14})
        EXPECT_NE(::FindResourceExW(nullptr, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(block),
                                    MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
                  nullptr)
            << "block " << block;
}

}  // namespace
}  // namespace zan::platform
