// Outlines for the conversion's tests and benchmarks, as track points: the
// worked examples, regular shapes, shapes of any number of points, shapes made
// from a seed, and earcut's polygon fixtures. Every generated one comes out
// the same on every build.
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

// Outlines of any number of points, for the benchmarks and the timing
// program. All lie in the plane Z = 0, counter-clockwise.
//
// n points at even angles around the origin, each at a radius drawn from
// [500, 1000): star-shaped, so simple, with many reflex corners.
Outline NoisyStar(int n, std::uint32_t seed = 1);
// A band 60 wide winding four times around the origin, out along its outer
// edge and back along its inner one: n points, half on each edge.
Outline SpiralBand(int n);
// Petals of three points, n / 3 of them, each leaving from and coming back
// to the origin: the outline touches itself there n / 3 times.
Outline Pinwheel(int n);
// The corners of one triangle, over and over: n points on three places.
Outline RepeatedTriangle(int n);
// The shapes the timing compares, by name: "convex", "star" (noisy),
// "spiral", "comb" (n / 4 teeth), "pinwheel", "ring3" (RepeatedTriangle);
// n points in each.
Outline SizedOutline(const std::string& shape, int n);

// Outlines made from a seed, of the kinds real data brings: flat shapes with
// balanced turns and nearly straight runs, placed in each axis plane, rotated
// or bent out of their plane, and rings that touch themselves.
//
// Flat shapes in the plane Z = 0, about 2 across: a star (as many corners
// turn each way), a blob, a comb, a wavy band (many nearly straight corners,
// some straight), a spiral band.
std::vector<Outline> FlatShapes(std::uint64_t seed);
// Rings in the plane Z = 0 that touch themselves without crossing: two lobes
// at a repeated point, a hole bridged into an outer ring, a spike out and
// back, a notch whose corner lies on the opposite edge.
std::vector<Outline> SelfTouchingShapes(std::uint64_t seed);
// The flat outline stood in the plane facing `axis` (0: X = 0, 1: Y = 0).
Outline InAxisPlane(const Outline& flat, std::int32_t axis);
// Turned by a rotation drawn from the seed.
Outline Rotated(const Outline& flat, std::uint64_t seed);
// Every point that repeats an earlier one raised by `height`: points that
// coincide only seen along Z.
Outline LiftedCopies(const Outline& flat, double height);
// Lifted by z = f s sin(3x / s) cos(2y / s), s the outline's size.
Outline Bent(const Outline& flat, double fraction);

// Earcut's fixtures (MESHPATCH_FIXTURES/earcut/*.json): the outer ring, z = 0,
// a closing point equal to the first dropped. Names without ".json", sorted.
std::filesystem::path FixturesDirectory();
std::vector<std::string> EarcutFixtureNames();
// Those whose outline has more than `points` points (`larger`), or no more.
std::vector<std::string> EarcutFixtureNamesBySize(std::size_t points, bool larger);
Outline EarcutFixture(const std::string& name);

}  // namespace zan::testing
