// A reference world installed as this process's framework for one test, with
// the apartment's state held for the test and reset on both ends, so that the
// plug-in's services object comes from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin/framework.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/reference_worlds.hpp"

namespace zan::testing {

class InstalledHost {
public:
    explicit InstalledHost(std::vector<Vector3> points, std::string name = "Loop")
        : InstalledHost(std::move(points), std::move(name), nullptr) {}

    // With `framework` the plug-in gets its services there instead, over the same world.
    InstalledHost(std::vector<Vector3> points, std::string name, std::shared_ptr<Framework> framework)
        : host_(std::move(points), true, std::move(name)),
          previous_(InstallFramework(framework ? std::move(framework) : host_.framework)) {
        ResetApartmentState();
    }
    ~InstalledHost() {
        ResetApartmentState();
        InstallFramework(previous_);
    }
    InstalledHost(const InstalledHost&) = delete;
    InstalledHost& operator=(const InstalledHost&) = delete;

    host::World& World() { return *host_.world; }
    const std::shared_ptr<host::World>& SharedWorld() { return host_.world; }
    EntityHandle Track() const { return host_.track; }

private:
    ApartmentLease apartment_;
    WorldWithTrack host_;
    std::shared_ptr<Framework> previous_;
};

}  // namespace zan::testing
