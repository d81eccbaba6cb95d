#include "tests/support/outlines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace zan::testing {

void PrintTo(const Outline& outline, std::ostream* out) { *out << outline.name; }

Outline Triangle() { return {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}; }

Outline Square() { return {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}; }

Outline Dart() { return {"dart", {{0, 0, 0}, {4, -3, 0}, {2, 0, 0}, {4, 3, 0}}}; }

Outline SixPointOutline() {
    return {"six-point", {{0, 0, 0}, {6, -3, 0}, {3, -0.5, 0}, {4, 0, 0}, {3, 0.5, 0}, {6, 3, 0}}};
}

Outline SquareInPlaneX() { return {"square-in-x", {{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}}}; }

Outline SquareInPlaneY() { return {"square-in-y", {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}}}; }

Outline ConvexOutline(int n) {
    Outline outline{"convex-" + std::to_string(n), {}};
    for (int i = 0; i < n; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / n;
        outline.points.push_back({1000.0 * std::cos(angle), 1000.0 * std::sin(angle), 0.0});
    }
    return outline;
}

Outline Comb(int teeth, double toothLength) {
    // Spine 1 wide at the left, teeth and gaps 1 wide, counter-clockwise.
    Outline outline{"comb-" + std::to_string(teeth), {{0, 0, 0}}};
    const double tipX = 1.0 + toothLength;
    for (int i = 0; i < teeth; ++i) {
        outline.points.push_back({tipX, 2.0 * i, 0});
        outline.points.push_back({tipX, 2.0 * i + 1, 0});
        if (i + 1 < teeth) {
            outline.points.push_back({1, 2.0 * i + 1, 0});
            outline.points.push_back({1, 2.0 * i + 2, 0});
        }
    }
    outline.points.push_back({0, 2.0 * teeth - 1, 0});
    return outline;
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
    Outline outline{"star-" + std::to_string(spikes), {}};
    for (int i = 0; i < 2 * spikes; ++i) {
        const double angle = std::numbers::pi * i / spikes;
        const double radius = i % 2 == 0 ? 10.0 : 4.0;
        outline.points.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
    }
    return outline;
}

std::filesystem::path FixturesDirectory() {
    // The build's own path serves when a test program is listed outside CTest.
    const char* directory = std::getenv("MESHPATCH_FIXTURES");
    return directory && *directory ? directory : MESHPATCH_FIXTURES_DEFAULT;
}

std::vector<std::string> EarcutFixtureNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FixturesDirectory() / "earcut"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> EarcutFixtureNamesBySize(std::size_t points, bool larger) {
    std::vector<std::string> names;
    for (auto& name : EarcutFixtureNames())
        if ((EarcutFixture(name).points.size() > points) == larger) names.push_back(std::move(name));
    return names;
}

Outline EarcutFixture(const std::string& name) {
    const auto path = FixturesDirectory() / "earcut" / (name + ".json");
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    const auto rings = nlohmann::json::parse(file);
    Outline outline{name, {}};
    for (const auto& point : rings.at(0))
        outline.points.push_back({point.at(0).get<double>(), point.at(1).get<double>(), 0.0});
    if (outline.points.size() > 1 && outline.points.front() == outline.points.back()) outline.points.pop_back();
    return outline;
}

}  // namespace zan::testing
