// A scripted host session: the editor driven one command a line, printing
// what the host sees as it happens. The commands are listed in
// SessionCommands (session.cpp).
//
// Words are separated by white space; "a b" in double quotes is one word
// (inside, a backslash before a quote or a backslash stands for that
// character). A '#' that starts a word, outside quotes, starts a comment to
// the end of the line: `show undo # note`, but `select track A#2`. A
// byte-order mark before the first line is skipped. Words from the script
// are echoed in errors escaped and cut short.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "host/editor/step_progress.hpp"

namespace host {

// The operations `fail` knows: every one the reference host counts.
std::span<const std::string_view> FailableOperations();

// The commands, one line each, for a user's help.
std::string_view SessionCommands();

struct SessionOptions {
    std::string_view ErrorPrefix;      // before each line on the error stream: "meshpatch: "
    StepProgress* Progress = nullptr;  // shown while a world file is read, a click runs, a file is saved
};

// Runs the script; a line that cannot run is reported on `errors` as
// "SCRIPT:LINE: reason" and ends the session. A loaded world's warnings go to
// `errors` too. Returns 0, or 1 after a bad line.
int RunSession(std::istream& script, std::string_view scriptName, std::ostream& out, std::ostream& errors,
               const SessionOptions& options = {});

}  // namespace host
