/*
 * Installs its own sink and puts the earlier one back at the end, so nested captures must end in
 * reverse order.
 */
#include "tests/support/message_box_capture.hpp"

namespace zan::testing {

MessageBoxCapture::MessageBoxCapture()
    : sink_([this](const platform::MessageBoxRequest& box) { boxes_.push_back(box); }),
      previous_(platform::SetMessageBoxSink(&sink_)) {}

MessageBoxCapture::~MessageBoxCapture() { platform::SetMessageBoxSink(previous_); }

}  // namespace zan::testing
