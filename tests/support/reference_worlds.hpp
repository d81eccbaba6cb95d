// Small worlds for tests that run the plug-in against the reference host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/framework/reference_host.hpp"

namespace zan::testing {

// The unit square in the plane Z = 0, counter-clockwise seen from +Z.
inline std::vector<Vector3> UnitSquare() { return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}; }

// The reference host's arithmetic over an empty world, for the models that ask
// a host about angles and distances without converting a track.
struct ArithmeticHost : host::ReferenceHostServices {
    ArithmeticHost() : ReferenceHostServices(std::make_shared<host::World>()) {}
};

// A world holding one track, selected, with the reference framework over it.
struct WorldWithTrack {
    std::shared_ptr<host::World> world = std::make_shared<host::World>();
    std::shared_ptr<host::ReferenceFramework> framework = std::make_shared<host::ReferenceFramework>(world);
    EntityHandle track = 0;

    explicit WorldWithTrack(std::vector<Vector3> points = UnitSquare(), bool cyclic = true, std::string name = "Loop") {
        track = world->AddTrack(std::move(name), std::move(points), cyclic);
        world->Select(host::kSelectionTrack, track);
    }
};

}  // namespace zan::testing
