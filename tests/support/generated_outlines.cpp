/*
 * Draws random flat rings from a seed and derives further rings from them by placing, turning,
 * lifting or bending. FlatShapes and SelfTouchingShapes each create one Random and pass it by
 * reference through a list of makers; StartedAt then picks the first point with one more draw.
 * Because the makers share that stream, an added or dropped draw in one of them also changes the
 * shapes after it. The placing functions return a new ring with the same name and number of
 * points.
 */
#include "tests/support/generated_outlines.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace zan::testing {

namespace {

constexpr double kPi = std::numbers::pi;

// splitmix64: the same stream everywhere, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The shift keeps the top 53 bits, as many as a double holds exactly, and 2^-53 scales them to
    // a fraction in [0, 1).
    double Uniform(double low, double high) { return low + (high - low) * static_cast<double>(Next() >> 11) * 0x1p-53; }
    // Both ends can come up: Between(3, 12) takes a remainder by 10 and adds 3. `high` must not be
    // below `low`.
    int Between(int low, int high) {
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

Vector3 OnCircle(double radius, double angle) { return {radius * std::cos(angle), radius * std::sin(angle), 0.0}; }

// The same ring started at another of its points.
Outline StartedAt(Outline outline, Random& random) {
    const int start = random.Between(0, static_cast<int>(outline.points.size()) - 1);
    std::rotate(outline.points.begin(), outline.points.begin() + start, outline.points.end());
    return outline;
}

Outline Star(Random& random) {
    const int spikes = random.Between(3, 12);
    Outline star{"star", {}};
    for (int i = 0; i < 2 * spikes; ++i) {
        // Jitter of at most 0.3 steps leaves neighbouring angles at least 0.4 steps apart, so the
        // points stay in angular order and the ring does not cross itself.
        const double radius = i % 2 == 0 ? random.Uniform(0.8, 1.0) : random.Uniform(0.25, 0.5);
        star.points.push_back(OnCircle(radius, kPi * (i + random.Uniform(-0.3, 0.3)) / spikes));
    }
    return star;
}

Outline Blob(Random& random) {
    const int n = random.Between(8, 40);
    Outline blob{"blob", {}};
    for (int i = 0; i < n; ++i)
        blob.points.push_back(OnCircle(random.Uniform(0.6, 1.0), 2 * kPi * (i + random.Uniform(0, 0.8)) / n));
    return blob;
}

Outline Comb(Random& random) {
    const int teeth = random.Between(2, 8);
    // The teeth and the gaps between them fill y from -1 to 1: 3 teeth and 2 gaps are each 2 / 5 =
    // 0.4 wide.
    const double width = 2.0 / (2 * teeth - 1);
    Outline comb{"comb", {{-1, -1, 0}}};
    for (int i = 0; i < teeth; ++i) {
        const double tip = random.Uniform(-0.2, 1.0);
        const double y = -1 + 2 * i * width;
        comb.points.push_back({tip, y, 0});
        comb.points.push_back({tip, y + width, 0});
        if (i + 1 < teeth) {
            comb.points.push_back({-0.4, y + width, 0});
            comb.points.push_back({-0.4, y + 2 * width, 0});
        }
    }
    comb.points.push_back({-1, 1, 0});
    return comb;
}

// A band out along one side and back along the other, `side(t, -1)` and
// `side(t, +1)` for t from 0 to 1 in n steps.
template <class Side>
Outline Band(std::string name, int n, Side side) {
    Outline band{std::move(name), {}};
    for (int i = 0; i <= n; ++i) band.points.push_back(side(static_cast<double>(i) / n, -1));
    for (int i = n; i >= 0; --i) band.points.push_back(side(static_cast<double>(i) / n, +1));
    return band;
}

// A band whose top waves gently and whose bottom is one straight run of points.
Outline Wave(Random& random) {
    const int n = random.Between(8, 30);
    const double amplitude = random.Uniform(0.001, 0.05);
    // A whole number of periods over x from -1 to 1, so the top meets both ends at about y = 0.3.
    const double waves = random.Between(1, 4);
    return Band("wave", n, [&](double t, int side) {
        const double x = -1.0 + 2.0 * t;
        return Vector3{x, side < 0 ? -0.3 : 0.3 + amplitude * std::sin(waves * kPi * x), 0};
    });
}

Outline Spiral(Random& random) {
    const double turns = random.Uniform(1.0, 2.5);
    const int n = random.Between(12, 40);
    const double width = random.Uniform(0.05, 0.12);
    return Band("spiral", n, [&](double t, int side) {
        // `side` -1 is the outer edge. A turn adds 0.25 to the radius and the band is at most 0.24
        // across, so the curves of neighbouring arms stay apart.
        return OnCircle(0.3 + 0.25 * turns * t - side * width, 2 * kPi * turns * t);
    });
}

Outline TwoLobes(Random& random) {
    const double a = random.Uniform(0.5, 1.0), b = random.Uniform(0.5, 1.0);
    return {"two-lobes", {{0, 0, 0}, {a, -b, 0}, {a, b, 0}, {0, 0, 0}, {-b, a, 0}, {-b, -a, 0}}};
}

Outline BridgedHole(Random& random) {
    // |y| stays within h, so the bridge ends on the hole's left side.
    const double h = random.Uniform(0.2, 0.6), y = random.Uniform(-0.2, 0.2);
    return {"bridged-hole",
            {{-1, -1, 0},
             {1, -1, 0},
             {1, 1, 0},
             {-1, 1, 0},
             {-1, y, 0},
             {-h, y, 0},
             {-h, h, 0},
             {h, h, 0},
             {h, -h, 0},
             {-h, -h, 0},
             {-h, y, 0},
             {-1, y, 0}}};
}

Outline Spike(Random& random) {
    // A negative reach points the spike into the square, a positive one out of it; either way it
    // adds no area.
    const double y = random.Uniform(-0.5, 0.5), reach = random.Uniform(-0.8, 1.5);
    return {"spike", {{-1, -1, 0}, {1, -1, 0}, {1, y, 0}, {1 + reach, y + 0.2, 0}, {1, y, 0}, {1, 1, 0}, {-1, 1, 0}}};
}

Outline NotchOnEdge(Random& random) {
    const double x = random.Uniform(-0.5, 0.5), half = random.Uniform(0.1, 0.4);
    return {"notch-on-edge",
            {{-1, -1, 0},
             {1, -1, 0},
             {1, 1, 0},
             {x + half, 1, 0},
             {x + half / 2, 0, 0},
             {x, -1, 0},
             {x - half / 2, 0, 0},
             {x - half, 1, 0},
             {-1, 1, 0}}};
}

}  // namespace

std::vector<Outline> FlatShapes(std::uint64_t seed) {
    Random random(seed);
    std::vector<Outline> shapes;
    for (auto make : {Star, Blob, Comb, Wave, Spiral}) shapes.push_back(StartedAt(make(random), random));
    return shapes;
}

std::vector<Outline> SelfTouchingShapes(std::uint64_t seed) {
    Random random(seed);
    std::vector<Outline> shapes;
    for (auto make : {TwoLobes, BridgedHole, Spike, NotchOnEdge}) shapes.push_back(StartedAt(make(random), random));
    return shapes;
}

Outline InAxisPlane(const Outline& flat, std::int32_t axis) {
    Outline placed{flat.name, {}};
    for (const auto& p : flat.points) {
        // The coordinates shift cyclically, which keeps a counter-clockwise ring counter-clockwise
        // seen from the positive axis: (1, 2, 0) becomes (0, 1, 2) for axis 0 and (2, 0, 1) for
        // axis 1.
        if (axis == 0)
            placed.points.push_back({0.0, p[0], p[1]});
        else if (axis == 1)
            placed.points.push_back({p[1], 0.0, p[0]});
        else
            placed.points.push_back(p);
    }
    return placed;
}

Outline Rotated(const Outline& flat, std::uint64_t seed) {
    Random random(seed);
    const double yaw = random.Uniform(0, 2 * kPi), pitch = random.Uniform(0, 2 * kPi),
                 roll = random.Uniform(0, 2 * kPi);
    const auto turn = [](Vector3 p, std::size_t i, std::size_t j, double angle) {
        const double c = std::cos(angle), s = std::sin(angle);
        const double pi = p[i], pj = p[j];
        p[i] = c * pi - s * pj;
        p[j] = s * pi + c * pj;
        return p;
    };
    Outline rotated{flat.name, {}};
    for (const auto& p : flat.points) rotated.points.push_back(turn(turn(turn(p, 0, 1, yaw), 2, 0, pitch), 1, 2, roll));
    return rotated;
}

Outline LiftedCopies(const Outline& flat, double height) {
    Outline lifted{flat.name, {}};
    for (auto p = flat.points.begin(); p != flat.points.end(); ++p) {
        lifted.points.push_back(*p);
        // The search covers the unlifted points before p, so a third copy rises by the same height
        // as the second.
        if (std::find(flat.points.begin(), p, *p) != p) lifted.points.back()[2] += height;
    }
    return lifted;
}

Outline Bent(const Outline& flat, double fraction) {
    double low = flat.points.front()[0], high = low;
    for (const auto& p : flat.points) {
        // x and y share one range, so `size` is a single scale for both directions. The outline
        // needs a point, and coordinates that are not all equal, or the divisions below are by
        // zero.
        low = std::min({low, p[0], p[1]});
        high = std::max({high, p[0], p[1]});
    }
    const double size = high - low;
    Outline bent{flat.name, {}};
    for (const auto& p : flat.points)
        bent.points.push_back({p[0], p[1], fraction * size * std::sin(3 * p[0] / size) * std::cos(2 * p[1] / size)});
    return bent;
}

}  // namespace zan::testing
