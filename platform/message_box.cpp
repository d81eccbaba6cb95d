#include "platform/message_box.hpp"

#include <utility>

#include "platform/os_message_box.hpp"

namespace zan::platform {

namespace {
thread_local MessageBoxSink sink;
}

void ShowMessageBox(const MessageBoxRequest& request) {
    if (sink)
        sink(request);
    else
        os::ShowMessageBox(request);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink newSink) { return std::exchange(sink, std::move(newSink)); }

}  // namespace zan::platform
