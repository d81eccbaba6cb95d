#include "tests/support/message_box_capture.hpp"

namespace zan::testing {

MessageBoxCapture::MessageBoxCapture()
    : previous_(
          platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& box) { boxes_.push_back(box); })) {}

MessageBoxCapture::~MessageBoxCapture() { platform::SetMessageBoxSink(std::move(previous_)); }

}  // namespace zan::testing
