// The hooks of what ships: they never fire, and nothing can set them.
#include "platform/test_hooks.hpp"

namespace zan::platform::hooks {

bool HeapCreationFails() noexcept { return false; }
bool AllocationFails() noexcept { return false; }
bool StringHidden(std::int32_t) noexcept { return false; }

}  // namespace zan::platform::hooks
