// A reference host whose answers are off by what the conversion allows a
// host: an angle by up to 1e-7 degrees either way, a distance by up to three
// units in the last place, and each component of a vector operation's result
// (an edge, a cross product, a unit vector, a sum, a scaled vector) by up to
// three units in the last place of the reference host's. The error of each
// answer is drawn from its arguments' bits and a seed, so that the same
// question gets the same answer however often and by whomever it is asked:
// the conversion and the model that asks about every point see one and the
// same host.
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
    void GetVectorBetweenPoints(const Vector3& p, const Vector3& q, Vector3& result) override;
    void GetCrossProduct(const Vector3& a, const Vector3& b, Vector3& result) override;
    void NormalizeVector(const Vector3& source, Vector3& result) override;
    void AddToVector(Vector3& sum, const Vector3& addend) override;
    void ScaleVector(Vector3& v, double factor) override;

private:
    // Each component of `result` moved by its own draw from (u, v) and `salt`.
    void Perturb(Vector3& result, std::uint64_t salt, const Vector3& u, const Vector3& v) const;

    std::uint64_t seed_;
};

// The reference host over `world`, or with a seed other than 0 one perturbed by it.
std::unique_ptr<host::ReferenceHostServices> ReferenceOrPerturbedHost(const std::shared_ptr<host::World>& world,
                                                                      std::uint64_t seed);

}  // namespace zan::testing
