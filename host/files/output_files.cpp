/*
 * Stages the outputs of a run and puts them in place together. Add resolves links, checks the
 * target and either writes a temporary beside it or keeps the contents in memory; Commit then does
 * the direct writes and after them the renames. A Staged entry with an empty Temporary is a direct
 * output or one already renamed, and both Commit and the destructor go by that. System errors are
 * turned into messages that name the file as the user gave it.
 */
#include "host/files/output_files.hpp"

#include <random>
#include <system_error>

#include "host/files/file_error.hpp"
#include "host/files/interruption.hpp"
#include "host/files/output_file_system.hpp"

namespace host {

namespace fs = std::filesystem;
using output_system::FileKind;

namespace {

constexpr int kMostLinks = 40;  // as many as Linux follows

[[noreturn]] void CannotWrite(const fs::path& file, const std::string& reason) {
    ThrowFileError(file.string(), 0, 0, "cannot write: " + reason);
}

bool IsStandardOutput(const fs::path& file) { return file == "-"; }

// The file that writing `name` writes: the end of its symbolic links, or the
// file a link to nothing would create.
fs::path FollowLinks(const fs::path& name) {
    fs::path file = name;
    std::error_code error;
    // Follows at most 40 links: a chain of 40 ends normally, and a 41st, or a loop, is refused. A
    // relative target counts from the folder of its link, so /a/link pointing to ../b/x gives
    // /a/../b/x. A name that does not exist is no link and ends the walk.
    for (int links = 0; fs::is_symlink(file, error); ++links) {
        if (links == kMostLinks) CannotWrite(name, "too many levels of symbolic links");
        const fs::path target = fs::read_symlink(file, error);
        if (error) CannotWrite(name, error.message());
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

// A temporary file beside `target`, so that the rename stays on one file system.
fs::path StageBeside(const fs::path& target, std::string_view contents) {
    std::random_device random;
    // For out.obj the name is out.obj.tmp and a random number. Only a name already taken leads to
    // another try; other failures are thrown by CreateNewFile at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path temporary = target;
        temporary += ".tmp" + std::to_string(random());
        if (output_system::CreateNewFile(temporary, contents, target)) return temporary;
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists));
}

// Makes names comparable even when the file does not exist: the part that exists is resolved, the
// rest tidied as text. An empty path means that this failed.
fs::path AbsoluteName(const fs::path& file) {
    std::error_code error;
    const fs::path name = fs::weakly_canonical(fs::absolute(file, error), error);
    return error ? fs::path() : name;
}

}  // namespace

// Commit clears the name of each temporary it renames, so just the leftovers are removed here.
// Errors are ignored because a destructor must not throw.
OutputFiles::~OutputFiles() {
    for (const auto& output : outputs_) {
        if (output.Temporary.empty()) continue;
        const interruption::Held held;
        std::error_code ignored;
        fs::remove(output.Temporary, ignored);
        interruption::ForgetTemporary(output.Temporary);
    }
}

void OutputFiles::Add(const fs::path& file, std::string contents) {
    for (const auto& earlier : outputs_)
        if (WouldReplace(file, earlier.Name)) CannotWrite(file, "it is already an output of this run");
    Staged output{file, IsStandardOutput(file) ? file : FollowLinks(file), {}, {}};
    try {
        const FileKind kind = IsStandardOutput(file) ? FileKind::Other : output_system::KindOf(output.Target);
        if (kind == FileKind::Folder) CannotWrite(file, "it is a folder");
        // Has to be asked explicitly: a rename depends on the folder's permissions, so it could
        // replace a read-only file without complaint.
        if (kind == FileKind::Regular && readOnly_ == ReadOnlyFiles::Refused &&
            output_system::IsReadOnly(output.Target))
            throw ReadOnlyOutput(
                FileMessage(file.string(), 0, 0,
                            "cannot write: " + std::make_error_code(std::errc::permission_denied).message() +
                                " (the file is read-only)"));
        // Nothing is written to such a target yet; the contents wait in memory for Commit.
        if (kind == FileKind::Other)
            output.Contents = std::move(contents);
        else
            output.Temporary = StageBeside(output.Target, contents);
    } catch (const std::system_error& error) {
        CannotWrite(file, error.code().message());
    }
    outputs_.push_back(std::move(output));
}

void OutputFiles::Commit() {
    // The direct writes first: they fail more often than a rename does, and
    // until the renames every file is as it was.
    for (const auto& output : outputs_) {
        if (!output.Temporary.empty()) continue;
        try {
            if (IsStandardOutput(output.Name))
                output_system::WriteStandardOutput(output.Contents);
            else
                output_system::WriteDirectly(output.Target, output.Contents);
        } catch (const std::system_error& error) {
            CannotWrite(output.Name, error.code().message());
        }
    }
    // Held until the last rename is done, but not during the direct writes, where a FIFO without a
    // reader could block for long.
    const interruption::Held held;
    for (auto& output : outputs_) {
        if (output.Temporary.empty()) continue;
        try {
            output_system::ReplaceWith(output.Temporary, output.Target);
        } catch (const std::system_error& error) {
            CannotWrite(output.Name, error.code().message());
        }
        interruption::ForgetTemporary(output.Temporary);
        // Marks the entry as done. If a later rename throws, the destructor passes over this one
        // and removes those still waiting.
        output.Temporary.clear();
    }
}

void RefuseReadOnly(const fs::path& file) {
    if (IsStandardOutput(file)) return;
    const fs::path target = FollowLinks(file);
    try {
        // The kind is tested first because IsReadOnly throws for a file that does not exist, and a
        // missing file is no obstacle here.
        if (output_system::KindOf(target) != FileKind::Regular || !output_system::IsReadOnly(target)) return;
    } catch (const std::system_error& error) {
        CannotWrite(file, error.code().message());
    }
    throw ReadOnlyOutput(FileMessage(
        file.string(), 0, 0,
        "cannot write: " + std::make_error_code(std::errc::permission_denied).message() + " (the file is read-only)"));
}

bool WouldReplace(const fs::path& output, const fs::path& file) {
    if (IsStandardOutput(output) || IsStandardOutput(file)) return false;
    const fs::path target = FollowLinks(output);
    try {
        if (output_system::KindOf(target) == FileKind::Other) return false;
    } catch (const std::system_error&) {
        return false;  // what cannot be looked at is no input, and fails as an output
    }
    std::error_code error;
    // Finds one existing file under two names, hard links included. When a file is missing this is
    // false, and the names below decide.
    if (fs::equivalent(target, file, error)) return true;
    const fs::path name = AbsoluteName(target);
    // With both files missing, x/../a.obj and a.obj come out as the same name. The test for empty
    // keeps two failed lookups from counting as equal.
    return !name.empty() && name == AbsoluteName(FollowLinks(file));
}

}  // namespace host
