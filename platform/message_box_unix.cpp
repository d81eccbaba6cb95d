// Without a window system the box becomes one line on stderr.
#include <cstdio>

#include "platform/os.hpp"

namespace zan::platform::os {

void ShowMessageBox(const MessageBoxRequest& request) {
    std::fprintf(stderr, "message: %s: %s\n", request.caption.c_str(), request.text.c_str());
}

}  // namespace zan::platform::os
