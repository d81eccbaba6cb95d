#include "tools/cli/demo_outlines.hpp"

namespace meshpatch {

namespace {

// The C runtimes' cos and sin differ in their last bits (mingw-w64's from
// glibc's, and GCC works some calls out itself when optimizing), and so would
// the outlines made with them: the curved ones are written out as glibc gives
// them, so that every build converts the same points and writes the same OBJ.

// Five spikes: corners at radius 5 and notches at radius 2, counter-clockwise
// from the top, at 90° + k · 36°.
std::vector<zan::Vector3> Star() {
    return {
        {3.0616169978683831e-16, 5, 0},
        {-1.1755705045849461, 1.6180339887498949, 0},
        {-4.7552825814757673, 1.5450849718747375, 0},
        {-1.9021130325903073, -0.61803398874989457, 0},
        {-2.9389262614623664, -4.0450849718747364, 0},
        {-3.6739403974420594e-16, -2, 0},
        {2.9389262614623646, -4.0450849718747381, 0},
        {1.9021130325903071, -0.61803398874989524, 0},
        {4.7552825814757682, 1.5450849718747359, 0},
        {1.1755705045849467, 1.6180339887498945, 0},
    };
}

// A closed loop on the saddle z = (x² − y²) / 4 over a circle of radius 3
// (at k · 22.5°): it rises and falls twice, so no plane holds it.
std::vector<zan::Vector3> Saddle() {
    constexpr double kCircle[16][2] = {
        {3, 0},
        {2.77163859753386, 1.1480502970952693},
        {2.1213203435596428, 2.1213203435596424},
        {1.1480502970952695, 2.77163859753386},
        {1.8369701987210297e-16, 3},
        {-1.1480502970952693, 2.77163859753386},
        {-2.1213203435596424, 2.1213203435596428},
        {-2.77163859753386, 1.1480502970952697},
        {-3, 3.6739403974420594e-16},
        {-2.7716385975338604, -1.1480502970952691},
        {-2.1213203435596428, -2.1213203435596424},
        {-1.1480502970952711, -2.7716385975338595},
        {-5.5109105961630896e-16, -3},
        {1.14805029709527, -2.77163859753386},
        {2.1213203435596419, -2.1213203435596428},
        {2.7716385975338595, -1.1480502970952711},
    };
    std::vector<zan::Vector3> points;
    for (const auto& [x, y] : kCircle) points.push_back({x, y, (x * x - y * y) / 4.0});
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
