// Writing a run's outputs: all or nothing, never a damaged or foreign file.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/files/output_files.hpp"
#include "host/files/world_io.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks how staged outputs reach the disk: Add takes each file with its contents, Commit puts
// them all in place, and WouldReplace tells whether two paths mean one file. The tests put
// existing files in the scratch folder, run the outputs, then compare contents and the full folder
// listing, where a leftover temporary would show as an extra entry. FailureOf turns a
// WorldFileError into its text and gives "(no error)" when nothing is thrown, so a failure that
// does not come also fails the comparison.
class OutputFilesOnDisk : public zan::testing::ScratchFolder {
protected:
    static std::string FailureOf(const std::function<void()>& write) {
        try {
            write();
        } catch (const host::WorldFileError& error) {
            return error.what();
        }
        return "(no error)";
    }
};

TEST_F(OutputFilesOnDisk, CommitReplacesEachFileWholeAndLeavesNoTemporary) {
    const auto old = Write("old.obj", "old contents\n");
    {
        // The inner scope destroys the object before the folder is listed, so the listing also
        // covers what its destructor leaves behind.
        host::OutputFiles files;
        files.Add(old, "new\n");
        files.Add(folder / "new.svg", "<svg/>\n");
        EXPECT_EQ(Read(old), "old contents\n");  // nothing in place before the commit
        EXPECT_FALSE(fs::exists(folder / "new.svg"));
        files.Commit();
    }
    EXPECT_EQ(Read(old), "new\n");
    EXPECT_EQ(Read(folder / "new.svg"), "<svg/>\n");
    EXPECT_THAT(FolderContents(), ElementsAre("new.svg", "old.obj"));
}

// A run that fails anywhere leaves every file as it was, and no temporary.
TEST_F(OutputFilesOnDisk, FailedRunLeavesEveryFileAsItWas) {
    const auto kept = Write("k.obj", "kept\n");
    fs::create_directories(folder / "taken" / "inside");
    const struct {
        fs::path file;
        const char* fault;
    } cases[] = {
        {folder / "no-such-folder" / "x.svg", ": cannot write: "},
        {folder / "taken", ": cannot write: it is a folder"},
        {folder / "." / "k.obj", ": cannot write: it is already an output of this run"},
    };
    for (const auto& c : cases) {
        // The good output is added first, so the fault arrives with one file already staged. Add
        // and Commit share the lambda: the test does not fix which of them reports the fault.
        const std::string message = FailureOf([&] {
            host::OutputFiles files;
            files.Add(kept, "replaced\n");
            files.Add(c.file, "second\n");
            files.Commit();
        });
        // The message holds the path as it was given, "." included, not a normalized one.
        EXPECT_THAT(message, HasSubstr(c.file.string() + c.fault));
        EXPECT_EQ(Read(kept), "kept\n");
        EXPECT_THAT(FolderContents(), ElementsAre("k.obj", "taken", "taken/inside"));
    }
}

TEST_F(OutputFilesOnDisk, StandardOutputGetsTheBytesUnchanged) {
    host::OutputFiles files;
    files.Add("-", "v 0 0 0\nf 1 1 1\n");
    ::testing::internal::CaptureStdout();
    files.Commit();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "v 0 0 0\nf 1 1 1\n");
    EXPECT_TRUE(FolderContents().empty());
}

TEST_F(OutputFilesOnDisk, WhatAnOutputWouldReplace) {
    const auto file = Write("a.obj", "a\n");
    fs::create_directories(folder / "sub");
    std::error_code noHardLinks;
    // The error_code overload does not throw where the file system has no hard links; the check on
    // b.obj is then left out.
    fs::create_hard_link(file, folder / "b.obj", noHardLinks);
    EXPECT_TRUE(host::WouldReplace(file, file));
    EXPECT_TRUE(host::WouldReplace(folder / "sub" / ".." / "a.obj", file));
    EXPECT_TRUE(host::WouldReplace(folder / "new.obj", folder / "." / "new.obj"));  // neither exists yet
    if (!noHardLinks) {
        EXPECT_TRUE(host::WouldReplace(folder / "b.obj", file));
    }
    EXPECT_FALSE(host::WouldReplace(folder / "new.obj", file));
    // "-" means standard output, which replaces no file, not even when compared with itself.
    EXPECT_FALSE(host::WouldReplace("-", "-"));
    EXPECT_FALSE(host::WouldReplace("-", file));
}

}  // namespace
