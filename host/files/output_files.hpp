// The files a run writes, put in place together so that a run that fails
// leaves every existing file as it was.
//
// An output named "-" is the standard output. A symbolic link is followed to
// the file it names. A regular file, or one that does not exist yet, is
// written to a temporary file beside it first and renamed over it at the end,
// keeping the old file's permissions: the file either stays as it was or holds
// all of its new contents. A read-only file is refused as the shell's `>`
// refuses it, unless the run replaces read-only files. Anything else that is
// not a folder (a device such as /dev/null, a FIFO) cannot be replaced and is
// written directly, at the end.
//
// The temporary files go when the run fails, and when it is interrupted
// (host/files/interruption.hpp); an interruption during the renames waits for
// the last of them, so that the outputs are replaced all or none.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/files/world_io.hpp"

namespace host {

// An existing output that may not be written; what() says so as a file error.
class ReadOnlyOutput : public WorldFileError {
public:
    using WorldFileError::WorldFileError;
};

enum class ReadOnlyFiles { Refused, Replaced };

class OutputFiles {
public:
    explicit OutputFiles(ReadOnlyFiles readOnly = ReadOnlyFiles::Refused) : readOnly_(readOnly) {}
    ~OutputFiles();  // removes the temporary files of a run that did not commit
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Stages `contents` for `file`. Throws WorldFileError "FILE: cannot write:
    // REASON" when it cannot be written, and when an earlier output of this run
    // would be replaced by it; ReadOnlyOutput for a read-only file refused.
    void Add(const std::filesystem::path& file, std::string contents);
    // Writes the direct outputs, then renames the staged files into place.
    void Commit();

private:
    struct Staged {
        std::filesystem::path Name;       // as the user named it, for messages
        std::filesystem::path Target;     // after symbolic links
        std::filesystem::path Temporary;  // empty for direct outputs
        std::string Contents;             // direct outputs only
    };
    ReadOnlyFiles readOnly_;
    std::vector<Staged> outputs_;
};

// Throws ReadOnlyOutput when `file`, its links followed, is a read-only file:
// for a check before the work that makes the outputs.
void RefuseReadOnly(const std::filesystem::path& file);

// Whether writing `output` would replace `file` (an input, another output):
// the same file under another name, through links or not, or the same name of
// a file that does not exist yet. Devices, FIFOs and the standard output are
// never replaced, so they never count.
bool WouldReplace(const std::filesystem::path& output, const std::filesystem::path& file);

}  // namespace host
