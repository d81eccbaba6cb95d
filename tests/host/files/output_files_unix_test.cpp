// What only a POSIX system has: permissions, symbolic links, devices, FIFOs.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/files/interruption.hpp"
#include "host/files/output_files.hpp"
#include "host/files/world_io.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Checks outputs whose target is more than a plain file: modes, symbolic links, devices, FIFOs,
// read-only files and runs ended by a signal. WriteOne stages and commits a single output for the
// simple cases, while the others drive OutputFiles by hand to look between Add and Commit. The
// signal tests run their block in a child process through EXPECT_EXIT, and the parent then looks
// at the scratch folder they share. The order of Add, Held, raise and Commit in those blocks is
// what is being tested.
class UnixOutputs : public zan::testing::ScratchFolder {
protected:
    static void WriteOne(const fs::path& file, const std::string& contents) {
        host::OutputFiles files;
        files.Add(file, contents);
        files.Commit();
    }
};

TEST_F(UnixOutputs, ReplacedFileKeepsItsPermissions) {
    const auto file = Write("shared.obj", "old\n");
    // Mode 0640 is set explicitly, so the result does not hang on the umask the test runs under.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteOne(file, "new\n");
    EXPECT_EQ(Read(file), "new\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(UnixOutputs, SymbolicLinkIsWrittenThrough) {
    fs::create_directories(folder / "real");
    const auto target = Write("real/target.obj", "old\n");
    // Relative link targets count from the folder of the link. Writing link-to-link.obj goes
    // through link.obj to real/target.obj, and dangling.obj leads to real/later.obj, which does
    // not exist until the write creates it.
    fs::create_symlink("real/target.obj", folder / "link.obj");
    fs::create_symlink("link.obj", folder / "link-to-link.obj");
    fs::create_symlink("real/later.obj", folder / "dangling.obj");
    WriteOne(folder / "link-to-link.obj", "new\n");
    WriteOne(folder / "dangling.obj", "created\n");
    EXPECT_TRUE(fs::is_symlink(folder / "link.obj"));
    EXPECT_TRUE(fs::is_symlink(folder / "link-to-link.obj"));
    EXPECT_EQ(Read(target), "new\n");
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.obj"));
    EXPECT_EQ(Read(folder / "real" / "later.obj"), "created\n");
    EXPECT_TRUE(host::WouldReplace(folder / "link.obj", target));
}

TEST_F(UnixOutputs, LinkLoopIsAnError) {
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    host::OutputFiles files;
    try {
        // Add itself must throw here: the links are followed while staging, so no Commit is needed
        // to see the loop.
        files.Add(folder / "a", "x");
        FAIL() << "a loop of links was written";
    } catch (const host::WorldFileError& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot write: too many levels of symbolic links"));
    }
}

TEST_F(UnixOutputs, DevicesAndFifosAreWrittenDirectly) {
    WriteOne("/dev/null", "into nothing\n");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(host::WouldReplace("/dev/null", "/dev/null"));

    const auto fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for reading waits for a writer and the other way round, so the reader needs
    // its own thread. It is joined before `received` is looked at, since both threads use that
    // string.
    std::thread reader([&] { received = Read(fifo); });
    WriteOne(fifo, "through the pipe\n");
    reader.join();
    EXPECT_EQ(received, "through the pipe\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A file no one may write is refused as the shell's `>` refuses it, even
// for root, and replaced, its mode kept, only when the run says so.
TEST_F(UnixOutputs, ReadOnlyFileIsRefusedUnlessTheRunReplacesIt) {
    const auto file = Write("keep.obj", "kept\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    host::OutputFiles refusing;
    try {
        refusing.Add(file, "new\n");
        FAIL() << "a read-only file was staged";
    } catch (const host::ReadOnlyOutput& error) {
        // ReadOnlyOutput is a type of its own, so a caller can tell this refusal from other write
        // errors. The refusal comes from Add, before anything is committed.
        EXPECT_EQ(error.what(), file.string() + ": cannot write: Permission denied (the file is read-only)");
    }
    EXPECT_EQ(Read(file), "kept\n");

    host::OutputFiles forcing(host::ReadOnlyFiles::Replaced);
    forcing.Add(file, "new\n");
    forcing.Commit();
    EXPECT_EQ(Read(file), "new\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// SIGINT and SIGTERM remove the staged files and the line drawn, then end
// the process as the signal does.
TEST_F(UnixOutputs, InterruptionRemovesTheTemporariesAndWipesTheLine) {
    for (const int signal : {SIGINT, SIGTERM}) {
        // The line drawn, "reading: 3 of 9 MB", is 18 characters wide after its carriage return.
        // The wipe must therefore be a carriage return, 18 spaces and another carriage return, and
        // the `$` demands that nothing follows it on stderr.
        EXPECT_EXIT(
            {
                host::interruption::Install();
                host::OutputFiles files;
                files.Add(folder / "a.obj", "a\n");
                files.Add(folder / "b.svg", "b\n");
                std::fputs("\rreading: 3 of 9 MB", stderr);
                host::interruption::SetLineWidth(18);
                std::raise(signal);
            },
            ::testing::KilledBySignal(signal), "\r {18}\r$");
        // The child died by the signal without running destructors in the normal way, so an empty
        // folder shows that the handling of the signal removed both temporaries.
        EXPECT_TRUE(FolderContents().empty()) << strsignal(signal);
    }
}

// An interruption while they are held waits: the renames all happen.
TEST_F(UnixOutputs, HeldInterruptionWaitsForEveryRename) {
    const auto kept = Write("k.obj", "old\n");
    // `held` is declared after `files` and so destroyed first, once Commit has returned. The
    // pending SIGINT must end the child by the close of the block: a block that runs to its end
    // fails EXPECT_EXIT.
    EXPECT_EXIT(
        {
            host::interruption::Install();
            host::OutputFiles files;
            files.Add(kept, "new\n");
            files.Add(folder / "b.svg", "b\n");
            const host::interruption::Held held;
            std::raise(SIGINT);
            files.Commit();
        },
        ::testing::KilledBySignal(SIGINT), "");
    EXPECT_EQ(Read(kept), "new\n");
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"b.svg", "k.obj"}));
}

// A direct write that fails comes before any rename: the files stay as they were.
TEST_F(UnixOutputs, FullDeviceFailsTheRunBeforeAnyFileIsReplaced) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const auto kept = Write("k.obj", "kept\n");
    host::OutputFiles files;
    // The regular file is added before the device on purpose: a commit that simply went in the
    // order of Add would have replaced k.obj before /dev/full, where each write fails for lack of
    // space, reported its error.
    files.Add(kept, "replaced\n");
    files.Add("/dev/full", "no room\n");
    try {
        files.Commit();
        FAIL() << "/dev/full took the output";
    } catch (const host::WorldFileError& error) {
        EXPECT_THAT(error.what(), HasSubstr("/dev/full: cannot write: "));
    }
    EXPECT_EQ(Read(kept), "kept\n");
}

}  // namespace
