// Runs a body on a thread of its own with a stack of a given size, as a host
// thread with a small stack would run the conversion. Exceptions come back.
#pragma once

#include <cstddef>
#include <functional>

namespace zan::testing {

void RunOnStackOf(std::size_t bytes, const std::function<void()>& body);

}  // namespace zan::testing
