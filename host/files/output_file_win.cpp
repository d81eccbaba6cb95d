/*
 * Carries out the writing of outputs with Win32 calls. A new file is created, filled and flushed
 * under a temporary name, then either swapped with an existing target or moved to a name that is
 * free; devices and the standard output are written directly. Failures carry the code of
 * GetLastError, which a later call may overwrite, so it is read or copied first. The list of
 * temporaries behind interruption.hpp is changed under a Held, together with the file on the disk.
 */
#include <algorithm>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "host/files/interruption.hpp"
#include "host/files/output_file_system.hpp"

namespace host::output_system {

namespace {

[[noreturn]] void ThrowLastError() {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category());
}

// Owns one file handle and closes it on leaving the scope. INVALID_HANDLE_VALUE, which CreateFileW
// returns on failure, stands for no handle.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }
    // The member is reset before the call, so that the destructor does not close the handle a
    // second time when this throws.
    void Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(handle)) ThrowLastError();
    }

private:
    HANDLE handle_;
};

void WriteAll(HANDLE handle, std::string_view contents) {
    while (!contents.empty()) {
        // WriteFile takes a 32-bit count, so large contents go in pieces of at most 1 GiB: 2.5 GiB
        // takes two full pieces and one of half a GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, contents.data(), chunk, &written, nullptr)) ThrowLastError();
        contents.remove_prefix(written);
    }
}

}  // namespace

// Asks for no access rights, which is enough to query the file. FILE_FLAG_BACKUP_SEMANTICS is
// needed for a folder to open at all.
FileKind KindOf(const std::filesystem::path& file) {
    // Devices such as NUL have no attributes to ask for: open and ask the handle.
    Handle handle(::CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle.Get() == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileKind::Missing;
        ThrowLastError();
    }
    // Must come before the query below, which is meant for files on a disk and would fail for a
    // device.
    if (::GetFileType(handle.Get()) != FILE_TYPE_DISK) return FileKind::Other;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle.Get(), &information)) ThrowLastError();
    return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
}

bool IsReadOnly(const std::filesystem::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool CreateNewFile(const std::filesystem::path& file, std::string_view contents, const std::filesystem::path&) {
    // The old file's attributes and security come over in ReplaceWith. Shared
    // for deletion: an interruption removes it while it is being written.
    const HANDLE handle = [&] {
        // Held over both creation and listing, so that an interruption does not fall between them
        // and leave an unlisted file behind.
        const interruption::Held held;
        const HANDLE created = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) interruption::AddTemporary(file);
        return created;
    }();
    Handle out(handle);
    if (out.Get() == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_EXISTS) return false;
        ThrowLastError();
    }
    try {
        WriteAll(out.Get(), contents);
        // The contents are forced to the disk while the file still has its temporary name, before
        // ReplaceWith can give it the real one.
        if (!::FlushFileBuffers(out.Get())) ThrowLastError();
        out.Close();
    } catch (...) {
        // After a failed write the handle is still open. Sharing for deletion lets the delete
        // below succeed all the same, and the name goes once `out` closes the handle during
        // unwinding.
        const interruption::Held held;
        ::DeleteFileW(file.c_str());
        interruption::ForgetTemporary(file);
        throw;
    }
    return true;
}

void ReplaceWith(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    // ReplaceFileW keeps the old file's attributes and security but needs an
    // old file, which must not be read-only while it is replaced; a new one
    // is moved into place.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Without MOVEFILE_REPLACE_EXISTING the move fails if a file has appeared at the target
        // meanwhile, rather than overwriting it.
        if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) ThrowLastError();
        return;
    }
    // Remembered because the attribute is taken off for the swap and put back afterwards.
    // Attributes 0x21 (archive, read-only) become 0x20 in between; 0x01 alone would become 0 and
    // is written as FILE_ATTRIBUTE_NORMAL.
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // No attributes at all are written FILE_ATTRIBUTE_NORMAL; 0 would change nothing.
    const DWORD writable = (attributes & ~FILE_ATTRIBUTE_READONLY) == 0 ? FILE_ATTRIBUTE_NORMAL
                                                                        : attributes & ~FILE_ATTRIBUTE_READONLY;
    if (readOnly && !::SetFileAttributesW(target.c_str(), writable)) ThrowLastError();
    // Wine's ReplaceFileW fails on relative names ("The directory name is invalid").
    const std::filesystem::path replaced = std::filesystem::absolute(target),
                                replacement = std::filesystem::absolute(temporary);
    if (!::ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr)) {
        // Copied before the attributes are restored, since that call can overwrite the last error.
        const DWORD error = ::GetLastError();
        if (readOnly) ::SetFileAttributesW(target.c_str(), attributes);
        throw std::system_error(static_cast<int>(error), std::system_category());
    }
    // The new file took over the attributes the target had during the swap, without read-only, so
    // the full set is written again.
    if (readOnly) ::SetFileAttributesW(target.c_str(), attributes);
}

void WriteDirectly(const std::filesystem::path& file, std::string_view contents) {
    Handle out(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (out.Get() == INVALID_HANDLE_VALUE) ThrowLastError();
    WriteAll(out.Get(), contents);
    out.Close();
}

void WriteStandardOutput(std::string_view contents) {
    // In text mode every line break would gain a carriage return.
    std::fflush(stdout);
    // The flush above sent earlier text out under the old mode. The old mode is kept so that later
    // output is translated as before.
    const int previous = ::_setmode(::_fileno(stdout), _O_BINARY);
    const std::size_t written = std::fwrite(contents.data(), 1, contents.size(), stdout);
    // Flushed before the mode is set back, or bytes still in the buffer could be written in the
    // wrong mode. It also brings out errors that fwrite, which may only have filled the buffer,
    // did not see.
    const bool flushed = std::fflush(stdout) == 0;
    ::_setmode(::_fileno(stdout), previous);
    if (written != contents.size() || !flushed) throw std::system_error(errno, std::generic_category());
}

}  // namespace host::output_system
