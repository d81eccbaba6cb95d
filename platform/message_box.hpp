// A modal message box. A host or a test may install a sink that receives the
// box instead; without one the platform shows it (Windows) or prints it to
// stderr (elsewhere).
#pragma once

#include <functional>
#include <string>

namespace zan::platform {

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned style = 0;

    friend bool operator==(const MessageBoxRequest&, const MessageBoxRequest&) = default;
};

using MessageBoxSink = std::function<void(const MessageBoxRequest&)>;

void ShowMessageBox(const MessageBoxRequest& request);

// Installs a sink for this thread and returns the one it replaces; null
// restores the platform's own box. The caller owns the sink and keeps it
// until it is replaced: the thread holds only a pointer, which needs no
// clean-up when the thread ends.
const MessageBoxSink* SetMessageBoxSink(const MessageBoxSink* sink) noexcept;

}  // namespace zan::platform
