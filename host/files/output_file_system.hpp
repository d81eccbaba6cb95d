// What writing an output needs from the operating system
// (output_file_unix.cpp, output_file_win.cpp). Failures throw std::system_error.
#pragma once

#include <filesystem>
#include <string_view>

namespace host::output_system {

enum class FileKind { Missing, Regular, Folder, Other };

// What `file` is, its symbolic links already followed.
FileKind KindOf(const std::filesystem::path& file);

// Whether an existing regular file is kept from being written: its mode
// grants writing to no one (root included), or not to this user; on Windows,
// its read-only attribute.
bool IsReadOnly(const std::filesystem::path& file);

// Creates `file` with `contents`, flushed to the disk; with the permissions of
// `permissionsOf` when that exists. Returns false, creating nothing, when the
// name is taken. From its creation on, the file is a temporary an
// interruption removes (host/files/interruption.hpp).
bool CreateNewFile(const std::filesystem::path& file, std::string_view contents,
                   const std::filesystem::path& permissionsOf);

// Puts `temporary` in the place of `target` in one step, a read-only target too.
void ReplaceWith(const std::filesystem::path& temporary, const std::filesystem::path& target);

// Writes into an existing file that is not replaced (a device, a FIFO).
void WriteDirectly(const std::filesystem::path& file, std::string_view contents);

// Writes to the standard output unchanged, byte for byte.
void WriteStandardOutput(std::string_view contents);

}  // namespace host::output_system
