// A scripted host session: the editor driven one command a line, printing
// what the host sees as it happens. The language:
//
//   load WORLD           add the tracks of a world file (.json, .obj, .txt, .xyz)
//   lcid N               the application's locale changes (SetApplicationLCID)
//   select track NAME    select a track (NAME#K: the K-th of several of that
//                        name); `select group NAME`, `select none`
//   click [KEY]          press the button; with KEY, a click event carrying that key
//   undo, redo           the editor's undo and redo of the plug-in's steps
//   root N, index N      SetRootGroup, MyPluginIndex
//   save OUT.obj         write the groups in the world
//   show WHAT            world (its tracks and groups) | messages | caption | menu | tooltip | undo
//   fail OPERATION K     the K-th call of a host operation from now on fails
//
// Words are separated by white space; "a b" in double quotes is one word
// (inside, a backslash before a quote or a backslash stands for that
// character). A '#' that starts a
// word, outside quotes, starts a comment to the end of the line: `show undo
// # note`, but `select track A#2`. A byte-order mark before the first line
// is skipped. Words from the script are echoed in errors escaped and cut short.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "host/files/world_io.hpp"

namespace host {

// The operations `fail` knows: every one the reference host counts.
std::span<const std::string_view> FailableOperations();

// Runs the script; a line that cannot run is reported on `errors` as
// "SCRIPT:LINE: reason" and ends the session. A loaded world's warnings go to
// `errors` too, `progress` hears how far a long world file has been read.
// Returns 0, or 1 after a bad line.
int RunSession(std::istream& script, std::string_view scriptName, std::ostream& out, std::ostream& errors,
               const ReadingProgress& progress = {});

}  // namespace host
