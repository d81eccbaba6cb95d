// The COM apartment of a test program, Hubkit.dll registered in the Wine
// prefix, and the hook that shares a test's world with it.
#pragma once

#include <memory>

#include "host/framework/reference_host.hpp"
#include "host/hubkit/hubkit_world.hpp"

namespace hubkit_test {

// Hands `world` to Hubkit.dll and returns the framework it now serves.
std::shared_ptr<host::ReferenceFramework> ShareWorld(const std::shared_ptr<host::World>& world);

}  // namespace hubkit_test
