// A reference world installed as this process's framework for one test, with
// the apartment's state held for the test and reset on both ends, so that the
// plug-in's services object comes from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "conversion/mdlMeshpatch.hpp"
#include "plugin/framework.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/reference_worlds.hpp"
#include "tests/support/surface_checks.hpp"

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

    // The track converted through the plug-in's services: the group it made.
    EntityHandle Convert() { return ConvertTrackToPolygons(Services(), Track(), ShowInformationBox); }

private:
    ApartmentLease apartment_;
    WorldWithTrack host_;
    std::shared_ptr<Framework> previous_;
};

// The triangles the conversion makes of `points` on a host installed for it.
inline std::vector<Corners> ConvertedTriangles(const std::vector<Vector3>& points) {
    InstalledHost host(points);
    return GroupTriangles(host.World(), host.Convert());
}

}  // namespace zan::testing
