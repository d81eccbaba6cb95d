/*
 * Asks _isatty about stderr; it may return any nonzero value for yes.
 */
#include "tools/cli/terminal.hpp"

#include <cstdio>
#include <io.h>

namespace meshpatch {

bool ErrorStreamIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace meshpatch
