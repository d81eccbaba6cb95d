/*
 * Prints overlap counts and area ratios for triangulated comb outlines, at three values of L and
 * in four orientations each; it asserts nothing, so the figures have to be read by eye.
 */
#include <gtest/gtest.h>
#include <iostream>
#include "conversion/mdlMeshpatch.hpp"
#include "host/reference_host.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/surface_checks.hpp"
#include "tests/support/unmended_triangulation.hpp"
namespace T = zan::testing;
TEST(Dbg, Combs) {
    host::ReferenceHostServices h(std::make_shared<host::World>());
    for (double L : {1.0, 10.0, 100.0}) for (int rot = 0; rot < 4; ++rot) {
        auto o = T::Comb(500, L);
        // Each pass maps (x, y) to (-y, x), so rot 2 takes (2, 1) through (-1, 2) to (-2, -1);
        // swapping and negating round nothing.
        for (auto& p : o.points) { double x = p[0], y = p[1]; for (int r = 0; r < rot; ++r) { double t = x; x = -y; y = t; } p[0] = x; p[1] = y; }
        auto tr = T::CornersOf(T::UnmendedTriangulation(o.points, 2, h), o.points);
        std::cout << L << " rot " << rot << " overlaps " << T::CountOverlappingPairs(tr) << " ratio " << T::CoveredArea(tr) / T::OutlineArea(o.points) << "\n";
    }
}
