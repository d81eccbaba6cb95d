#include "tools/demo_outlines.hpp"

#include <cmath>
#include <numbers>

namespace meshpatch {

namespace {

// Five spikes: corners at radius 5 and notches at radius 2, counter-clockwise.
std::vector<zan::Vector3> Star() {
    std::vector<zan::Vector3> points;
    for (int k = 0; k < 10; ++k) {
        const double angle = std::numbers::pi / 2 + k * std::numbers::pi / 5;
        const double radius = k % 2 == 0 ? 5.0 : 2.0;
        points.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
    }
    return points;
}

// A closed loop on the saddle z = (x² − y²) / 4 over a circle of radius 3:
// it rises and falls twice, so no plane holds it.
std::vector<zan::Vector3> Saddle() {
    std::vector<zan::Vector3> points;
    for (int k = 0; k < 16; ++k) {
        const double angle = k * std::numbers::pi / 8;
        const double x = 3.0 * std::cos(angle), y = 3.0 * std::sin(angle);
        points.push_back({x, y, (x * x - y * y) / 4.0});
    }
    return points;
}

}  // namespace

std::vector<DemoOutline> DemoOutlines() {
    return {
        {"dart", {{0, 0, 0}, {4, -3, 0}, {2, 0, 0}, {4, 3, 0}}},
        {"six-point", {{0, 0, 0}, {6, -3, 0}, {3, -0.5, 0}, {4, 0, 0}, {3, 0.5, 0}, {6, 3, 0}}},
        {"star", Star()},
        {"saddle", Saddle()},
    };
}

}  // namespace meshpatch
