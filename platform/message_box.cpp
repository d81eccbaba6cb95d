/*
 * Hands each message box request to the calling thread's sink if one is set and holds a callable,
 * otherwise to the system's box.
 */
#include "platform/message_box.hpp"

#include <utility>

#include "platform/os_message_box.hpp"

namespace zan::platform {

namespace {
thread_local const MessageBoxSink* sink = nullptr;
}

void ShowMessageBox(const MessageBoxRequest& request) {
    if (sink && *sink)
        (*sink)(request);
    else
        os::ShowMessageBox(request);
}

const MessageBoxSink* SetMessageBoxSink(const MessageBoxSink* newSink) noexcept { return std::exchange(sink, newSink); }

}  // namespace zan::platform
