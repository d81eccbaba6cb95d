// A reference host whose angles and distances are off by what the conversion
// allows a host: an angle by up to 1e-7 degrees either way, a distance by up
// to three units in the last place. The error of each answer is drawn from
// its arguments' bits and a seed, so that the same question gets the same
// answer however often and by whomever it is asked: the conversion and the
// model that asks about every point see one and the same host.
#pragma once

#include <cstdint>
#include <memory>

#include "host/framework/reference_host.hpp"

namespace zan::testing {

class PerturbedHost : public host::ReferenceHostServices {
public:
    PerturbedHost(std::shared_ptr<host::World> world, std::uint64_t seed)
        : ReferenceHostServices(std::move(world)), seed_(seed) {}

    double GetAngleBetweenVectors(const Vector3& u, const Vector3& v) override;
    double GetDistanceBetweenPoints(const Vector3& p, const Vector3& q) override;

private:
    std::uint64_t seed_;
};

// The reference host over `world`, or with a seed other than 0 one perturbed by it.
std::unique_ptr<host::ReferenceHostServices> ReferenceOrPerturbedHost(const std::shared_ptr<host::World>& world,
                                                                      std::uint64_t seed);

}  // namespace zan::testing
