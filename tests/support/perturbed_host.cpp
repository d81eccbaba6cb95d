/*
 * Asks the reference host for each answer, then shifts it by a small error drawn from a hash of
 * the seed and the arguments' bits. Vector operations go through one shared step that nudges the
 * result component by component, distances are nudged directly, and angles get an absolute error
 * instead. No draw is stored or counted, so the order of calls has no influence on the errors.
 */
#include "tests/support/perturbed_host.hpp"

#include <bit>
#include <cmath>
#include <limits>

namespace zan::testing {

namespace {

constexpr double kAngleError = 1e-7;
constexpr int kDistanceUlps = 3;
constexpr int kVectorUlps = 3;

// Salts that keep the operations' draws apart.
enum Salt : std::uint64_t { kDistance = 1, kEdge, kCross, kUnit, kSum, kScaled };

// Each step can be undone (a shift-xor or an odd multiplier), so two different inputs never mix to
// the same value.
std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9u;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebu;
    return h ^ (h >> 31);
}

// The chain depends on order, so swapping u and v generally gives another draw. It reads bits, not
// values: 0.0 and -0.0 count as different arguments.
std::uint64_t Hash(std::uint64_t seed, const Vector3& u, const Vector3& v) {
    std::uint64_t h = Mix(seed);
    for (const Vector3* w : {&u, &v})
        for (const double x : *w) h = Mix(h ^ std::bit_cast<std::uint64_t>(x));
    return h;
}

// `value` moved by between -ulps and +ulps units in the last place, as
// `draw` says; values not finite stay.
double Nudged(double value, std::uint64_t draw, int ulps) {
    // With ulps = 3 the remainder runs from 0 to 6 and the steps from -3 to 3: a draw of 9 leaves
    // 2, hence one step down.
    const auto steps = static_cast<int>(draw % (2 * ulps + 1)) - ulps;
    const double towards = steps < 0 ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    // Finiteness is tested before every step, since a step up from the largest double gives
    // infinity.
    for (int k = 0; k < std::abs(steps) && std::isfinite(value); ++k) value = std::nextafter(value, towards);
    return value;
}

}  // namespace

double PerturbedHost::GetAngleBetweenVectors(const Vector3& u, const Vector3& v) {
    const double angle = ReferenceHostServices::GetAngleBetweenVectors(u, v);
    // The top 53 bits fill a double exactly; a unit of 0.75 adds 5e-8. The sum is not clamped, so
    // an angle of 0 can come out slightly negative.
    const double unit = static_cast<double>(Hash(seed_, u, v) >> 11) * 0x1p-53;  // in [0, 1)
    return angle + (2 * unit - 1) * kAngleError;
}

double PerturbedHost::GetDistanceBetweenPoints(const Vector3& p, const Vector3& q) {
    return Nudged(ReferenceHostServices::GetDistanceBetweenPoints(p, q), Hash(seed_ + kDistance, p, q), kDistanceUlps);
}

void PerturbedHost::Perturb(Vector3& result, std::uint64_t salt, const Vector3& u, const Vector3& v) const {
    std::uint64_t draw = Hash(seed_ + salt, u, v);
    for (double& x : result) {
        if (x != 0.0) x = Nudged(x, draw, kVectorUlps);  // an exact zero, any rounding keeps
        // Drawn on even after a zero, so that a component's error doesn't depend on whether the
        // ones before it were zero.
        draw = Mix(draw);
    }
}

void PerturbedHost::GetVectorBetweenPoints(const Vector3& p, const Vector3& q, Vector3& result) {
    const Vector3 from = p, to = q;  // the result may be one of them
    ReferenceHostServices::GetVectorBetweenPoints(from, to, result);
    Perturb(result, kEdge, from, to);
}

void PerturbedHost::GetCrossProduct(const Vector3& a, const Vector3& b, Vector3& result) {
    const Vector3 u = a, v = b;
    ReferenceHostServices::GetCrossProduct(u, v, result);
    Perturb(result, kCross, u, v);
}

void PerturbedHost::NormalizeVector(const Vector3& source, Vector3& result) {
    const Vector3 v = source;
    ReferenceHostServices::NormalizeVector(v, result);
    Perturb(result, kUnit, v, v);
}

void PerturbedHost::AddToVector(Vector3& sum, const Vector3& addend) {
    // The draw needs the sum as it was before the call overwrites it, and the addend may be the
    // sum itself.
    const Vector3 before = sum, a = addend;
    ReferenceHostServices::AddToVector(sum, a);
    Perturb(sum, kSum, before, a);
}

void PerturbedHost::ScaleVector(Vector3& v, double factor) {
    const Vector3 before = v;
    ReferenceHostServices::ScaleVector(v, factor);
    // The factor travels as a vector because the hash takes two of them.
    Perturb(v, kScaled, before, Vector3{factor, 0, 0});
}

std::unique_ptr<host::ReferenceHostServices> ReferenceOrPerturbedHost(const std::shared_ptr<host::World>& world,
                                                                      std::uint64_t seed) {
    if (seed == 0) return std::make_unique<host::ReferenceHostServices>(world);
    return std::make_unique<PerturbedHost>(world, seed);
}

}  // namespace zan::testing
