// A scripted host session: the editor driven one command a line, printing
// what the host sees as it happens. The language:
//
//   load WORLD           add the tracks of a world file (.json, .obj, .txt, .xyz)
//   lcid N               the application's locale changes (SetApplicationLCID)
//   select track NAME    select a track; `select group NAME`, `select none`
//   click [KEY]          press the button; with KEY, a click event carrying that key
//   undo, redo           the editor's undo and redo of the plug-in's steps
//   root N, index N      SetRootGroup, MyPluginIndex
//   save OUT.obj         write the groups in the world
//   show WHAT            world | messages | caption | menu | tooltip | undo
//   fail OPERATION K     the K-th call of a host operation from now on fails
//
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <iosfwd>
#include <string_view>

namespace host {

// Runs the script; a line that cannot run is reported on `errors` as
// "SCRIPT:LINE: reason" and ends the session. Returns 0, or 1 after a bad line.
int RunSession(std::istream& script, std::string_view scriptName, std::ostream& out, std::ostream& errors);

}  // namespace host
