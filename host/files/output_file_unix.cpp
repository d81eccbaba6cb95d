/*
 * Carries out the writing of outputs with POSIX calls. A new file is created, given the old one's
 * owner and mode, filled and flushed, and a later rename puts it over its target; devices, FIFOs
 * and the standard output get their bytes directly. Failures carry errno, which has to be read
 * before another call can change it. The list of temporaries behind interruption.hpp is changed
 * under a Held, together with the file on the disk.
 */
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/interruption.hpp"
#include "host/files/output_file_system.hpp"

namespace host::output_system {

namespace {

[[noreturn]] void ThrowErrno() { throw std::system_error(errno, std::generic_category()); }

// A descriptor that closes itself; Close reports what close(2) says.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Gives up fd_ before closing, so that the destructor does not close the same number again
    // when this throws.
    void Close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) ThrowErrno();
    }

private:
    int fd_;
};

// write(2) may take less than it is given: if it accepts 4 of 10 bytes, the next turn offers the
// last 6. A call interrupted before it wrote anything is repeated, and empty contents make no
// call.
void WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) ThrowErrno();
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

FileKind KindOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) return FileKind::Missing;
        ThrowErrno();
    }
    if (S_ISREG(status.st_mode)) return FileKind::Regular;
    if (S_ISDIR(status.st_mode)) return FileKind::Folder;
    return FileKind::Other;
}

bool IsReadOnly(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) ThrowErrno();
    // The mode comes first because access(2) lets root write even to a file of mode 0444.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(file.c_str(), W_OK) != 0 && errno == EACCES;
}

bool CreateNewFile(const std::filesystem::path& file, std::string_view contents,
                   const std::filesystem::path& permissionsOf) {
    const int fd = [&] {
        const interruption::Held held;
        // O_EXCL: never through a link or into a file someone else put there.
        const int created = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (created >= 0) interruption::AddTemporary(file);
        return created;
    }();
    Descriptor out(fd);
    if (out.Get() < 0) {
        if (errno == EEXIST) return false;
        ThrowErrno();
    }
    try {
        struct stat old {};
        if (::stat(permissionsOf.c_str(), &old) == 0) {
            // Root gives the file back to its owner; anyone else may not (EPERM).
            if (::fchown(out.Get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) ThrowErrno();
            // Follows fchown, which can clear the set-user-ID and set-group-ID bits. The mask
            // keeps those, the sticky bit and the permissions, and drops the file type.
            if (::fchmod(out.Get(), old.st_mode & 07777) != 0) ThrowErrno();
        }
        WriteAll(out.Get(), contents);
        // The contents must reach the disk before the rename does, or a crash could leave the
        // target's name on a partly written file.
        if (::fsync(out.Get()) != 0) ThrowErrno();
        out.Close();
    } catch (...) {
        const interruption::Held held;
        ::unlink(file.c_str());
        interruption::ForgetTemporary(file);
        throw;
    }
    return true;
}

void ReplaceWith(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    if (::rename(temporary.c_str(), target.c_str()) != 0) ThrowErrno();
}

void WriteDirectly(const std::filesystem::path& file, std::string_view contents) {
    Descriptor out(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    if (out.Get() < 0) ThrowErrno();
    WriteAll(out.Get(), contents);
    out.Close();
}

void WriteStandardOutput(std::string_view contents) {
    // Text still in stdio's buffer goes out first, as the write below bypasses that buffer and
    // would overtake it.
    std::fflush(stdout);
    WriteAll(STDOUT_FILENO, contents);
}

}  // namespace host::output_system
