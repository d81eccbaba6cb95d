// The fault hooks hold for the thread that set them, and a thread may end
// with its hooks still set, as a test thread that fails midway does.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/test_hooks.hpp"

namespace zan::platform {
namespace {

class TestHooks : public ::testing::Test {
protected:
    void TearDown() override {
        SetHeapFaults({});
        for (std::int32_t id = 100; id < 110; ++id) HideStringResource(id, false);
    }
};

TEST_F(TestHooks, HoldForTheCallingThreadOnly) {
    SetHeapFaults({.failCreate = true});
    HideStringResource(101, true);
    bool createFailsThere = true;
    bool hiddenThere = true;
    std::thread([&] {
        createFailsThere = hooks::HeapCreationFails();
        hiddenThere = hooks::StringHidden(101);
        HideStringResource(102, true);
    }).join();
    EXPECT_FALSE(createFailsThere);
    EXPECT_FALSE(hiddenThere);
    EXPECT_TRUE(hooks::HeapCreationFails());
    EXPECT_TRUE(hooks::StringHidden(101));
    EXPECT_FALSE(hooks::StringHidden(102));
}

TEST_F(TestHooks, AThreadEndsWithItsStringsHidden) {
    // Each thread's hidden ids die with it (on MinGW a destructor of theirs
    // ran on the thread's freed block and crashed on the checking heap).
    for (int round = 0; round < 20; ++round)
        std::thread([] {
            for (std::int32_t id = 100; id < 108; ++id) HideStringResource(id, true);
        }).join();
    EXPECT_FALSE(hooks::StringHidden(100));
}

TEST_F(TestHooks, HideEachIdOnceAndShowItAgain) {
    for (std::int32_t id = 100; id < 108; ++id) HideStringResource(id, true);
    HideStringResource(101, true);  // twice: still one entry
    HideStringResource(101, false);
    HideStringResource(105, false);
    HideStringResource(109, false);  // never hidden
    for (std::int32_t id = 100; id < 110; ++id)
        EXPECT_EQ(hooks::StringHidden(id), id != 101 && id != 105 && id < 108) << id;
    HideStringResource(108, true);
    HideStringResource(109, true);
    EXPECT_THROW(HideStringResource(101, true), std::length_error) << "a ninth id at once";
}

}  // namespace
}  // namespace zan::platform
