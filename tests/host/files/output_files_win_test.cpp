// What only Windows has: Ctrl-C at a console. The test starts itself again
// as the child below on a console of its own, and presses Ctrl-C there once
// the child has staged an output.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/files/interruption.hpp"
#include "host/files/output_files.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderVariable = "MESHPATCH_INTERRUPTED_FOLDER";

// Run only by the test below, in the folder it names: stages an output, says
// so, and waits to be interrupted.
TEST(WindowsInterruption, DISABLED_ChildStagesAnOutputAndWaits) {
    const char* folder = std::getenv(kFolderVariable);
    ASSERT_NE(folder, nullptr);
    host::interruption::Install();
    host::OutputFiles files;
    files.Add(fs::path(folder) / "out.obj", "v 0 0 0\n");
    std::ofstream(fs::path(folder) / "staged") << "yes\n";
    ::Sleep(30000);
    FAIL() << "not interrupted";
}

class WindowsInterrupted : public zan::testing::ScratchFolder {};

TEST_F(WindowsInterrupted, CtrlCRemovesTheTemporariesAndEndsTheRun) {
    // A console of this test's own, for the child and the key alone.
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole());
    ASSERT_TRUE(::SetEnvironmentVariableA(kFolderVariable, folder.string().c_str()));
    char self[MAX_PATH];
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self +
                          "\" --gtest_filter=WindowsInterruption.DISABLED_ChildStagesAnOutputAndWaits "
                          "--gtest_also_run_disabled_tests";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(
        ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    for (int wait = 0; wait < 300 && !fs::exists(folder / "staged"); ++wait) ::Sleep(100);
    ASSERT_TRUE(fs::exists(folder / "staged"));
    ::SetConsoleCtrlHandler(nullptr, TRUE);  // the key is for the child
    EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(::WaitForSingleObject(child.hProcess, 20000), WAIT_OBJECT_0);
    DWORD status = 0;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    ::FreeConsole();
    EXPECT_EQ(status, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_THAT(FolderContents(), ::testing::ElementsAre("staged"));
}

}  // namespace
