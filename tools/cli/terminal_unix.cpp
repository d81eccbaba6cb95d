/*
 * Asks isatty about the standard error descriptor; failure counts as no terminal.
 */
#include "tools/cli/terminal.hpp"

#include <unistd.h>

namespace meshpatch {

bool ErrorStreamIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace meshpatch
