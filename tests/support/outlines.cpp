/*
 * Supplies test outlines from three sources: fixed coordinates, shapes computed from a count or a
 * seed, and rings read from JSON files. AroundTheOrigin, CombOf and Band lay out the points, while
 * their callers choose radii, tooth lengths or sides. The seeded makers draw from one Random
 * handed along by reference, so the order of draws is part of the result. InAxisPlane, Rotated,
 * LiftedCopies and Bent return changed copies of a flat ring. The fixture functions share one
 * directory lookup, and the fixture sizes are kept for the life of the process.
 */
#include "tests/support/outlines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace zan::testing {

namespace {

constexpr double kPi = std::numbers::pi;

Vector3 OnCircle(double radius, double angle) { return {radius * std::cos(angle), radius * std::sin(angle), 0.0}; }

// n points around the origin, point i at the radius and angle `polar(i)`
// gives, in that order.
template <class Polar>
Outline AroundTheOrigin(std::string name, int n, Polar polar) {
    Outline outline{std::move(name), {}};
    for (int i = 0; i < n; ++i) {
        // `polar` runs once for each point, in rising i, which the makers that draw random numbers
        // inside it depend on.
        const auto [radius, angle] = polar(i);
        outline.points.push_back(OnCircle(radius, angle));
    }
    return outline;
}

// Teeth `width` wide and as far apart, the first from y = `bottom`, tooth i
// reaching out to x = `tips[i]` from gaps at x = `gapX`; the spine closes at
// x = `backX` from `bottom` to `top`. Counter-clockwise.
Outline CombOf(std::string name, const std::vector<double>& tips, double backX, double gapX, double bottom, double top,
               double width) {
    // The ring has 4 points per tooth: two at the tip, two for each gap between teeth, and the two
    // ends of the spine. `top` must equal bottom + (2 * teeth - 1) * width, or the last tooth's
    // upper edge slants.
    Outline comb{std::move(name), {{backX, bottom, 0}}};
    const auto teeth = tips.size();
    for (std::size_t i = 0; i < teeth; ++i) {
        const double y = bottom + 2 * static_cast<double>(i) * width;
        comb.points.push_back({tips[i], y, 0});
        comb.points.push_back({tips[i], y + width, 0});
        if (i + 1 < teeth) {
            comb.points.push_back({gapX, y + width, 0});
            comb.points.push_back({gapX, y + 2 * width, 0});
        }
    }
    comb.points.push_back({backX, top, 0});
    return comb;
}

// mt19937 is fully specified; the standard's distributions are not, so the
// draw in [0, 1) is made here.
double UnitDraw(std::mt19937& generator) { return generator() / 4294967296.0; }

// splitmix64: the same stream everywhere, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Dropping 11 of the 64 bits leaves 53, which convert to double without rounding; the factor
    // 2^-53 then brings them into [0, 1).
    double Uniform(double low, double high) { return low + (high - low) * static_cast<double>(Next() >> 11) * 0x1p-53; }
    int Between(int low, int high) {
        // The + 1 makes `high` reachable: Between(2, 8) takes a remainder from 0 to 6. With `high`
        // one below `low` the divisor would be 0.
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t Next() {
        // The state moves on by a constant and the lines below scramble a copy of it. Unsigned
        // overflow wraps, and the mixing relies on that.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

// The same ring started at another of its points.
Outline StartedAt(Outline outline, Random& random) {
    // An outline without points would leave an empty range to draw from, so the ring must have at
    // least one.
    const int start = random.Between(0, static_cast<int>(outline.points.size()) - 1);
    std::rotate(outline.points.begin(), outline.points.begin() + start, outline.points.end());
    return outline;
}

Outline SeededStar(Random& random) {
    const int spikes = random.Between(3, 12);
    return AroundTheOrigin("star", 2 * spikes, [&](int i) {
        // The radius is drawn first and the angle second, the reverse of SeededBlob. Even points
        // are spike tips, odd ones the notches between them, and each point costs two draws.
        const double radius = i % 2 == 0 ? random.Uniform(0.8, 1.0) : random.Uniform(0.25, 0.5);
        return std::pair{radius, kPi * (i + random.Uniform(-0.3, 0.3)) / spikes};
    });
}

Outline SeededBlob(Random& random) {
    const int n = random.Between(8, 40);
    return AroundTheOrigin("blob", n, [&](int i) {
        // The angle is drawn before the radius: the order is part of what a seed makes.
        const double angle = 2 * kPi * (i + random.Uniform(0, 0.8)) / n;
        return std::pair{random.Uniform(0.6, 1.0), angle};
    });
}

Outline SeededComb(Random& random) {
    const int teeth = random.Between(2, 8);
    std::vector<double> tips;
    // The tips are drawn bottom tooth first. They begin at -0.2, to the right of the gaps at -0.4,
    // so a tooth is at least 0.2 long.
    for (int i = 0; i < teeth; ++i) tips.push_back(random.Uniform(-0.2, 1.0));
    return CombOf("comb", tips, -1, -0.4, -1, 1, 2.0 / (2 * teeth - 1));
}

// A band out along one side and back along the other, `side(t, -1)` and
// `side(t, +1)` for t from 0 to 1 in n steps.
template <class Side>
Outline Band(std::string name, int n, Side side) {
    Outline band{std::move(name), {}};
    // Going out on one side and back on the other closes the ring without crossing the band. It
    // has 2 * (n + 1) points: n = 2 gives t = 0, 0.5, 1 and then 1, 0.5, 0.
    for (int i = 0; i <= n; ++i) band.points.push_back(side(static_cast<double>(i) / n, -1));
    for (int i = n; i >= 0; --i) band.points.push_back(side(static_cast<double>(i) / n, +1));
    return band;
}

// A band whose top waves gently and whose bottom is one straight run of points.
Outline SeededWave(Random& random) {
    const int n = random.Between(8, 30);
    const double amplitude = random.Uniform(0.001, 0.05);
    const double waves = random.Between(1, 4);
    return Band("wave", n, [&](double t, int side) {
        const double x = -1.0 + 2.0 * t;
        // The top never falls below 0.3 - 0.05 = 0.25, well clear of the bottom at -0.3.
        return Vector3{x, side < 0 ? -0.3 : 0.3 + amplitude * std::sin(waves * kPi * x), 0};
    });
}

Outline SeededSpiral(Random& random) {
    const double turns = random.Uniform(1.0, 2.5);
    const int n = random.Between(12, 40);
    const double width = random.Uniform(0.05, 0.12);
    return Band("spiral", n, [&](double t, int side) {
        // The smallest radius is 0.3 - 0.12 = 0.18, at the start of the inner edge, so the band
        // does not reach the origin.
        return OnCircle(0.3 + 0.25 * turns * t - side * width, 2 * kPi * turns * t);
    });
}

Outline TwoLobes(Random& random) {
    const double a = random.Uniform(0.5, 1.0), b = random.Uniform(0.5, 1.0);
    // The origin appears twice with equal coordinates, and both triangles run counter-clockwise,
    // so their areas add up: a * b each.
    return {"two-lobes", {{0, 0, 0}, {a, -b, 0}, {a, b, 0}, {0, 0, 0}, {-b, a, 0}, {-b, -a, 0}}};
}

Outline BridgedHole(Random& random) {
    // The outer square runs counter-clockwise and the hole clockwise, joined by a bridge walked in
    // and back at the same y. With h = 0.5 the enclosed area is 4 - 1 = 3.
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
    // The spike leaves (1, y) and returns to it, so that point occurs twice. Its tip lies between
    // x = 0.2 and x = 2.5.
    const double y = random.Uniform(-0.5, 0.5), reach = random.Uniform(-0.8, 1.5);
    return {"spike", {{-1, -1, 0}, {1, -1, 0}, {1, y, 0}, {1 + reach, y + 0.2, 0}, {1, y, 0}, {1, 1, 0}, {-1, 1, 0}}};
}

Outline NotchOnEdge(Random& random) {
    // The notch is cut from the top edge down to (x, -1), a point inside the bottom edge. The
    // points at y = 0 lie halfway down its flanks: x = 0.2 and half = 0.4 give (0.6, 1), (0.4, 0),
    // (0.2, -1).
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

// GoogleTest finds this overload by the argument's type and prints the name in place of the
// object's bytes.
void PrintTo(const Outline& outline, std::ostream* out) { *out << outline.name; }

Outline Triangle() { return {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}; }

Outline Square() { return {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}; }

// The corner at (2, 0) is concave. The diagonal to it from the tip (0, 0) is the one that runs
// inside; the other, along x = 4, lies outside.
Outline Dart() { return {"dart", {{0, 0, 0}, {4, -3, 0}, {2, 0, 0}, {4, 3, 0}}}; }

// The three middle points lie inside the triangle of the tip (0, 0) and its neighbours (6, -3) and
// (6, 3). Two of them, (3, -0.5) and (3, 0.5), are equally near the tip; (4, 0) is farther away.
Outline SixPointOutline() {
    return {"six-point", {{0, 0, 0}, {6, -3, 0}, {3, -0.5, 0}, {4, 0, 0}, {3, 0.5, 0}, {6, 3, 0}}};
}

// Counter-clockwise seen from positive X, as SquareInPlaneY is from positive Y; both match what
// InAxisPlane makes of a flat square of side 2.
Outline SquareInPlaneX() { return {"square-in-x", {{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}}}; }

Outline SquareInPlaneY() { return {"square-in-y", {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}}}; }

Outline ConvexOutline(int n) {
    return AroundTheOrigin("convex-" + std::to_string(n), n, [n](int i) {
        return std::pair{1000.0, 2.0 * kPi * i / n};
    });
}

// Comb(2, 5) has tips at x = 6, a height of 3 and 8 points.
Outline Comb(int teeth, double toothLength) {
    // Spine 1 wide at the left, teeth and gaps 1 wide.
    return CombOf("comb-" + std::to_string(teeth), std::vector<double>(teeth, 1.0 + toothLength), 0, 1, 0,
                  2.0 * teeth - 1, 1);
}

Outline Wall() {
    // Tip (0, 0) between (10, 10) and (10, -10). A notch from the right ends
    // at (2.5, 0), the nearest point inside; a slit from the right turns down
    // into a wall at X = 2 that stands between it and the tip.
    return {"wall",
            {{0, 0, 0},
             {10, -10, 0},
             {20, -10, 0},
             {20, -0.1, 0},
             {2.5, 0, 0},
             {20, 0.1, 0},
             {20, 1.9, 0},
             {2.1, 1.9, 0},
             {2.1, -1.9, 0},
             {2, -1.9, 0},
             {2, 1.95, 0},
             {20, 1.95, 0},
             {20, 10, 0},
             {10, 10, 0}}};
}

Outline PointBeyondFarEdge() {
    // Tip (0, 0) between (10, 1) and (10, -1); a notch from the right ends
    // at (10.003, 0), outside the triangle but seen under 359.3 degrees.
    return {"beyond-far-edge",
            {{0, 0, 0}, {10, -1, 0}, {20, -1, 0}, {20, -0.2, 0}, {10.003, 0, 0}, {20, 0.2, 0}, {20, 1, 0}, {10, 1, 0}}};
}

Outline Star(int spikes) {
    return AroundTheOrigin("star-" + std::to_string(spikes), 2 * spikes, [spikes](int i) {
        // Tips at radius 10 alternate with notches at 4; 5 spikes give 10 points 36 degrees apart.
        return std::pair{i % 2 == 0 ? 10.0 : 4.0, kPi * i / spikes};
    });
}

Outline NoisyStar(int n, std::uint32_t seed) {
    std::mt19937 generator(seed);
    return AroundTheOrigin("noisy-star-" + std::to_string(n), n, [&](int i) {
        // One draw per point sets a radius from 500 up to 1000. The angles are evenly spaced, so
        // the ring stays in angular order whatever the seed.
        return std::pair{500.0 + 500.0 * UnitDraw(generator), 2.0 * kPi * i / n};
    });
}

Outline SpiralBand(int n) {
    // Arms 20 · 2π ≈ 126 apart, the band 60 wide: the arms never touch, and
    // the inner edge stays 40 from the centre.
    constexpr double kTurns = 4.0, kInner = 100.0, kGrowth = 20.0, kWidth = 60.0;
    Outline outline{"spiral-band-" + std::to_string(n), {}};
    // The outer edge takes the extra point of an odd n: 7 splits into 4 and 3. n must be at least
    // 3, so that the outer edge has two points to spread its angle over.
    const int outer = n - n / 2;
    const double end = 2.0 * kPi * kTurns;
    for (int i = 0; i < outer; ++i) {
        const double angle = end * i / (outer - 1);
        outline.points.push_back(OnCircle(kInner + kGrowth * angle, angle));
    }
    for (int i = n / 2 - 1; i >= 0; --i) {
        // An inner edge of a single point would divide by 0; std::max keeps the divisor at 1.
        const double angle = end * i / std::max(1, n / 2 - 1);
        outline.points.push_back(OnCircle(kInner + kGrowth * angle - kWidth, angle));
    }
    return outline;
}

Outline Pinwheel(int n) {
    Outline outline{"pinwheel-" + std::to_string(n), {}};
    // Petals are whole triangles, so 14 asks for 4 petals and gets 12 points.
    const int petals = std::max(1, n / 3);
    // Half a petal's angle, a quarter of the spacing: 4 petals stand 90 degrees apart, each 45
    // wide with gaps of 45. Each petal returns to the centre, so that point repeats once per
    // petal.
    const double width = kPi / petals / 2;
    for (int k = 0; k < petals; ++k) {
        const double angle = 2.0 * kPi * k / petals;
        outline.points.push_back({0.0, 0.0, 0.0});
        outline.points.push_back(OnCircle(1000.0, angle - width));
        outline.points.push_back(OnCircle(1000.0, angle + width));
    }
    return outline;
}

Outline RepeatedTriangle(int n) {
    const Vector3 corners[] = {{0.0, 0.0, 0.0}, {1000.0, 0.0, 0.0}, {0.0, 1000.0, 0.0}};
    Outline outline{"repeated-triangle-" + std::to_string(n), {}};
    // The ring runs over the same three corners again and again, so from n = 4 on it holds exact
    // duplicates.
    for (int i = 0; i < n; ++i) outline.points.push_back(corners[i % 3]);
    return outline;
}

Outline SizedOutline(const std::string& shape, int n) {
    if (shape == "convex") return ConvexOutline(n);
    if (shape == "star") return NoisyStar(n);
    if (shape == "spiral") return SpiralBand(n);
    // A comb has 4 points per tooth, so n is rounded down to a multiple of 4: 10 gives 2 teeth and
    // 8 points. Pinwheel rounds to multiples of 3 in the same way; the other shapes have exactly n
    // points.
    if (shape == "comb") return Comb(n / 4);
    if (shape == "pinwheel") return Pinwheel(n);
    if (shape == "ring3") return RepeatedTriangle(n);
    throw std::invalid_argument("no shape " + shape + " (convex, star, spiral, comb, pinwheel, ring3)");
}

std::vector<Outline> FlatShapes(std::uint64_t seed) {
    Random random(seed);
    std::vector<Outline> shapes;
    // Each maker finishes its draws before StartedAt makes its own, so the order of this list
    // decides which part of the stream a shape gets.
    for (auto make : {SeededStar, SeededBlob, SeededComb, SeededWave, SeededSpiral})
        shapes.push_back(StartedAt(make(random), random));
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
        // The flat x and y go to Y and Z for axis 0 and to Z and X for axis 1, a cyclic shift that
        // does not mirror the ring. Another axis value returns the points unchanged.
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
        // Both old values are saved, since p[i] is overwritten before p[j] is computed from it.
        const double pi = p[i], pj = p[j];
        p[i] = c * pi - s * pj;
        p[j] = s * pi + c * pj;
        return p;
    };
    Outline rotated{flat.name, {}};
    // The innermost turn comes first: about Z, then Y, then X. Equal points go through equal
    // arithmetic, so repeated points stay equal.
    for (const auto& p : flat.points) rotated.points.push_back(turn(turn(turn(p, 0, 1, yaw), 2, 0, pitch), 1, 2, roll));
    return rotated;
}

Outline LiftedCopies(const Outline& flat, double height) {
    Outline lifted{flat.name, {}};
    for (auto p = flat.points.begin(); p != flat.points.end(); ++p) {
        lifted.points.push_back(*p);
        // Only exact repeats count. In two-lobes the second (0, 0, 0) becomes (0, 0, height) while
        // the first stays.
        if (std::find(flat.points.begin(), p, *p) != p) lifted.points.back()[2] += height;
    }
    return lifted;
}

Outline Bent(const Outline& flat, double fraction) {
    double low = flat.points.front()[0], high = low;
    for (const auto& p : flat.points) {
        low = std::min({low, p[0], p[1]});
        high = std::max({high, p[0], p[1]});
    }
    // With x and y from -1 to 1 the size is 2, so a fraction of 0.1 keeps |z| within 0.2. Equal
    // coordinates throughout would make the size 0 and the quotients below undefined.
    const double size = high - low;
    Outline bent{flat.name, {}};
    for (const auto& p : flat.points)
        bent.points.push_back({p[0], p[1], fraction * size * std::sin(3 * p[0] / size) * std::cos(2 * p[1] / size)});
    return bent;
}

std::filesystem::path FixturesDirectory() {
    // The build's own path serves when a test program is listed outside CTest.
    const char* directory = std::getenv("MESHPATCH_FIXTURES");
    // A variable that is set but empty counts as not set.
    return directory && *directory ? directory : MESHPATCH_FIXTURES_DEFAULT;
}

std::vector<std::string> EarcutFixtureNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FixturesDirectory() / "earcut"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // A directory is listed in no specified order; sorting keeps the order of the names the same
    // everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Each fixture's number of points, in name order, read once a process: the
// parameterized suites ask at registration, in every test's own process.
const std::map<std::string, std::size_t>& EarcutFixtureSizes() {
    // If a fixture cannot be read the exception leaves the map unset, and the next call tries
    // again.
    static const std::map<std::string, std::size_t> sizes = [] {
        std::map<std::string, std::size_t> read;
        for (const auto& name : EarcutFixtureNames()) read.emplace(name, EarcutFixture(name).points.size());
        return read;
    }();
    return sizes;
}

}  // namespace

std::vector<std::string> EarcutFixtureNamesBySize(std::size_t points, bool larger) {
    std::vector<std::string> names;
    for (const auto& [name, size] : EarcutFixtureSizes())
        if ((size > points) == larger) names.push_back(name);
    return names;
}

Outline EarcutFixture(const std::string& name) {
    const auto path = FixturesDirectory() / "earcut" / (name + ".json");
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    const auto rings = nlohmann::json::parse(file);
    Outline outline{name, {}};
    // Ring 0 is the one taken; further rings in the file are left out. A missing ring or
    // coordinate throws through at().
    for (const auto& point : rings.at(0))
        outline.points.push_back({point.at(0).get<double>(), point.at(1).get<double>(), 0.0});
    // A ring that repeats its first point at the end loses that copy, since the edge from last to
    // first is implied. A lone point equals itself and is kept by the size test.
    if (outline.points.size() > 1 && outline.points.front() == outline.points.back()) outline.points.pop_back();
    return outline;
}

}  // namespace zan::testing
