// The real modal box, owned by this thread's active window (the host's) so
// that the host stays blocked while it is up.
#include <windows.h>

#include "platform/os.hpp"
#include "platform/os_win.hpp"

namespace zan::platform::os {

void ShowMessageBox(const MessageBoxRequest& request) {
    ::MessageBoxW(::GetActiveWindow(), Utf8ToUtf16(request.text).c_str(), Utf8ToUtf16(request.caption).c_str(),
                  request.style);
}

}  // namespace zan::platform::os
