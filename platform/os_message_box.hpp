// The operating system's message box: message_box_win.cpp or message_box_unix.cpp.
#pragma once

#include "platform/message_box.hpp"

namespace zan::platform::os {

void ShowMessageBox(const MessageBoxRequest& request);

}  // namespace zan::platform::os
