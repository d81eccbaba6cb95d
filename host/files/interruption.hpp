// What an interrupted run must not leave behind: the temporary files of its
// outputs, and a half-drawn progress line on the error stream. Once Install
// has run, SIGINT and SIGTERM (on Windows Ctrl-C, Ctrl-Break and the console
// closing) remove the temporary files named here and wipe the line, then end
// the process as the interruption would have (interruption_unix.cpp,
// interruption_win.cpp).
//
// The list of files is only changed while interruptions are held, and the
// renames that put a run's outputs in place run while they are held: an
// interruption that comes during them waits until every output is in place.
#pragma once

#include <cstddef>
#include <filesystem>

namespace host::interruption {

// Catches the interruptions; once, at the start of the program.
void Install();

// While one lives, an interruption waits; on POSIX systems, a thread started
// meanwhile never takes one (it is the main thread's to handle). Nests.
class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// A temporary file to remove when interrupted, from just after it is
// created until it is renamed or removed; both only while interruptions are held.
void AddTemporary(const std::filesystem::path& file);
void ForgetTemporary(const std::filesystem::path& file);

// How wide the unfinished line on the error stream is (0: none), which an
// interruption wipes.
void SetLineWidth(std::size_t columns);

}  // namespace host::interruption
