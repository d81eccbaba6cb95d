// Outlines for the conversion's tests and benchmarks: the worked examples,
// generated shapes and earcut's polygon fixtures, as track points.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "contract/host_services.hpp"

namespace zan::testing {

struct Outline {
    std::string name;
    std::vector<Vector3> points;
};

// Tests name an outline by its name.
void PrintTo(const Outline& outline, std::ostream* out);

// Worked examples, all in the plane Z = 0 unless named otherwise.
Outline Triangle();
Outline Square();
Outline Dart();
Outline SixPointOutline();
Outline SquareInPlaneX();  // faces X
Outline SquareInPlaneY();  // faces Y

// A regular polygon of n corners, counter-clockwise.
Outline ConvexOutline(int n);
// Teeth 1 wide, 1 apart and `toothLength` long, pointing along +X from a
// spine at X = 0. Short teeth make the tip triangles along the spine long
// and thin, so that the angle sums pass points of the teeth outside them.
Outline Comb(int teeth, double toothLength = 1.0);
// A point nearest to the tip inside its triangle, hidden from it by a thin
// wall that reaches in between.
Outline Wall();
// A point outside the tip triangle, just beyond its far edge, whose angle sum
// still passes and whose diagonal is sound.
Outline PointBeyondFarEdge();
Outline Star(int spikes);

// Earcut's fixtures (MESHPATCH_FIXTURES/earcut/*.json): the outer ring, z = 0,
// a closing point equal to the first dropped. Names without ".json", sorted.
std::filesystem::path FixturesDirectory();
std::vector<std::string> EarcutFixtureNames();
// Those whose outline has more than `points` points (`larger`), or no more.
std::vector<std::string> EarcutFixtureNamesBySize(std::size_t points, bool larger);
Outline EarcutFixture(const std::string& name);

}  // namespace zan::testing
