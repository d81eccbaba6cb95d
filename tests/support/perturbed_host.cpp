#include "tests/support/perturbed_host.hpp"

#include <bit>
#include <cmath>
#include <limits>

namespace zan::testing {

namespace {

constexpr double kAngleError = 1e-7;
constexpr int kDistanceUlps = 3;

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9u;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebu;
    return h ^ (h >> 31);
}

std::uint64_t Hash(std::uint64_t seed, const Vector3& u, const Vector3& v) {
    std::uint64_t h = Mix(seed);
    for (const Vector3* w : {&u, &v})
        for (const double x : *w) h = Mix(h ^ std::bit_cast<std::uint64_t>(x));
    return h;
}

}  // namespace

double PerturbedHost::GetAngleBetweenVectors(const Vector3& u, const Vector3& v) {
    const double angle = ReferenceHostServices::GetAngleBetweenVectors(u, v);
    const double unit = static_cast<double>(Hash(seed_, u, v) >> 11) * 0x1p-53;  // in [0, 1)
    return angle + (2 * unit - 1) * kAngleError;
}

double PerturbedHost::GetDistanceBetweenPoints(const Vector3& p, const Vector3& q) {
    double distance = ReferenceHostServices::GetDistanceBetweenPoints(p, q);
    const auto steps = static_cast<int>(Hash(seed_ + 1, p, q) % (2 * kDistanceUlps + 1)) - kDistanceUlps;
    const double towards = steps < 0 ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    for (int k = 0; k < std::abs(steps) && std::isfinite(distance); ++k) distance = std::nextafter(distance, towards);
    return distance;
}

std::unique_ptr<host::ReferenceHostServices> ReferenceOrPerturbedHost(const std::shared_ptr<host::World>& world,
                                                                      std::uint64_t seed) {
    if (seed == 0) return std::make_unique<host::ReferenceHostServices>(world);
    return std::make_unique<PerturbedHost>(world, seed);
}

}  // namespace zan::testing
