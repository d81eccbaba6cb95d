// Catches the message boxes shown while it lives, so that no test blocks.
#pragma once

#include <vector>

#include "platform/os.hpp"

namespace zan::testing {

class MessageBoxCapture {
public:
    MessageBoxCapture();
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    const std::vector<platform::MessageBoxRequest>& Boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    std::vector<platform::MessageBoxRequest> boxes_;
    platform::MessageBoxSink sink_;
    const platform::MessageBoxSink* previous_;
};

}  // namespace zan::testing
