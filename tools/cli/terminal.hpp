// Whether the user watches the tool's error stream: progress lines only go
// to a terminal, never into a file or a pipe (terminal_unix.cpp, terminal_win.cpp).
#pragma once

namespace meshpatch {

bool ErrorStreamIsTerminal();

}  // namespace meshpatch
