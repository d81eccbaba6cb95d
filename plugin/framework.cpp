/*
 * Holds the Framework through which host services and undo stacks are created; one must be
 * installed before either is requested.
 */
#include "plugin/framework.hpp"

#include <utility>

#include "errors/error_record.hpp"

namespace zan {

namespace {

std::shared_ptr<Framework>& Installed() {
    static std::shared_ptr<Framework> framework;
    return framework;
}

Framework& RequireFramework() {
    auto& framework = Installed();
    if (!framework) throw ZanError({static_cast<std::int32_t>(0x80040154u), "Hubkit", "Class not registered"});
    return *framework;
}

}  // namespace

// Returns the previous framework, so that a caller can put it back later; installing null makes
// later creation fail with the error above.
std::shared_ptr<Framework> InstallFramework(std::shared_ptr<Framework> framework) {
    return std::exchange(Installed(), std::move(framework));
}

std::shared_ptr<Framework> InstalledFramework() { return Installed(); }

std::shared_ptr<HostServices> CreateHostServicesObject() { return RequireFramework().CreateHostServices(); }

std::shared_ptr<UndoStack> CreateUndoStackObject() { return RequireFramework().CreateUndoStack(); }

}  // namespace zan
