// The COM apartment of a test program, Hubkit.dll registered in the Wine
// prefix, and the hook that shares a test's world with it and chooses the
// face of its objects.
#pragma once

#include <functional>
#include <memory>

#include "errors/error_record.hpp"
#include "host/framework/reference_host.hpp"
#include "host/hubkit/hubkit_world.hpp"

namespace hubkit_test {

// Hands `world` to Hubkit.dll and returns the framework it now serves.
std::shared_ptr<host::ReferenceFramework> ShareWorld(const std::shared_ptr<host::World>& world);

// How Hubkit.dll shows the objects made from now on.
void ShowAs(HubkitFace face);

// The error that `call` throws; a test failure when it throws none.
zan::ErrorRecord ErrorOf(const std::function<void()>& call);

// Each face, with its name for the tests' names.
struct NamedFace {
    HubkitFace Face;
    const char* Name;
};
inline constexpr NamedFace kFaces[] = {{HubkitFace::Dual, "Dual"},
                                       {HubkitFace::DispatchOnly, "DispatchOnly"},
                                       {HubkitFace::DescribedDispatch, "DescribedDispatch"}};

}  // namespace hubkit_test
