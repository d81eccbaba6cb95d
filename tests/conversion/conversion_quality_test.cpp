// How well the conversion fills outlines of every kind, against the
// triangulation as it was before the projected checks (the reference): per
// kind and per earcut fixture, overlap, spill and gap seen along the axis the
// conversion uses. The tables print with the test's output.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/facing_axis.hpp"
#include "conversion/mdlMeshpatch.hpp"
#include "host/framework/reference_host.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/surface_checks.hpp"
#include "tests/support/reference_triangulation.hpp"

namespace zan {
namespace {

using testing::Outline;
using testing::SurfaceQuality;

// The seeds run from 1 up to and including this number.
constexpr std::uint64_t kSeeds = 24;

// One outline filled twice: `reference` is measured in `before`, `converted` in `after`. The flags
// decide which of the expectations apply to it.
struct Judged {
    std::string kind;
    Outline outline;
    bool axisStays = false;
    bool projectionCrosses = false;
    bool sameTriangles = false;
    std::vector<testing::Corners> reference;
    std::vector<testing::Corners> converted;
    SurfaceQuality before;
    SurfaceQuality after;
};

// Fills the outline by the reference and by the conversion and measures both. The reference works
// along the axis that the summed normals give, while ChooseFacingAxis may settle on another one.
Judged Judge(std::string kind, Outline outline) {
    Judged judged;
    judged.kind = std::move(kind);
    judged.outline = std::move(outline);
    // Bound to the member, because the parameter has been moved from by now.
    const auto& points = judged.outline.points;
    testing::ArithmeticHost arithmetic;
    const auto summed = SumCornerNormals(points, arithmetic);
    const std::int32_t axis = ChooseFacingAxis(points, summed.unitNormalSum, summed.axis);
    judged.reference = testing::CornersOf(
        testing::ReferenceTriangulation(points, summed.axis, arithmetic, testing::Checks::SplitCheck), points);
    judged.converted = testing::ConvertedTriangles(points);

    judged.axisStays = axis == summed.axis;
    judged.projectionCrosses = FirstProperCrossing(ProjectedRing(points, axis)).has_value();
    // Vector equality also compares the order, so the same triangles in another sequence count as
    // different.
    judged.sameTriangles = judged.converted == judged.reference;
    // Both fillings are measured along the same axis, or their figures could not be compared.
    // Where the axis has changed, the reference is therefore seen along one it was not built for.
    judged.before = testing::MeasureSurface(judged.reference, points, axis);
    judged.after = testing::MeasureSurface(judged.converted, points, axis);
    return judged;
}

// Judged on the first call and kept, so that the tests using these outlines share one costly run.
const std::vector<Judged>& GeneratedOutlines() {
    static const std::vector<Judged> judged = [] {
        std::vector<Judged> all;
        // A flat shape yields seven outlines per seed (three axis planes, one rotation, three
        // bends), a touching one five.
        for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
            for (const auto& flat : testing::FlatShapes(seed)) {
                // The axis number also picks the letter of the kind: 2 gives "flat Z".
                for (std::int32_t axis : {2, 0, 1})
                    all.push_back(Judge(std::string("flat ") + "XYZ"[axis], testing::InAxisPlane(flat, axis)));
                all.push_back(Judge("rotated", testing::Rotated(flat, seed)));
                all.push_back(Judge("bent 1%", testing::Bent(flat, 0.01)));
                all.push_back(Judge("bent 3%", testing::Bent(flat, 0.03)));
                all.push_back(Judge("bent 10%", testing::Bent(flat, 0.10)));
            }
            for (const auto& touching : testing::SelfTouchingShapes(seed)) {
                for (std::int32_t axis : {2, 0, 1})
                    all.push_back(Judge(std::string("touching ") + "XYZ"[axis], testing::InAxisPlane(touching, axis)));
                all.push_back(Judge("touching rotated", testing::Rotated(touching, seed)));
                all.push_back(Judge("copies lifted", testing::LiftedCopies(touching, 0.05)));
            }
        }
        return all;
    }();
    return judged;
}

// Matches the start of the name only, so "touching rotated" is not flat and is judged with the
// touching kinds.
bool IsFlat(const Judged& j) { return j.kind.starts_with("flat") || j.kind.starts_with("rotated"); }
bool IsBent(const Judged& j) { return j.kind.starts_with("bent"); }
bool Folds(const SurfaceQuality& q) { return q.overlappingPairs > 0; }
// Where this holds the conversion had nothing to improve, so it is expected to return the
// reference's triangles.
bool KeepsItsAxisAndWasSound(const Judged& j) { return j.axisStays && j.before.IsSound(); }

// A part of 1 in a whole of 8 gives "12.500". A whole of zero gives "0.000" instead of a division
// by zero.
std::string Percent(double part, double whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", whole > 0 ? 100.0 * part / whole : 0.0);
    return text;
}

// One line per kind: outlines, how many are unsound and how many fold, the
// overlap, spill and gap as a share of all their area, before -> after, and
// of the outlines that keep their axis and were sound, how many keep their
// triangles.
void PrintTable(const std::vector<Judged>& all) {
    struct Row {
        int outlines = 0, unsoundBefore = 0, unsoundAfter = 0, foldsBefore = 0, foldsAfter = 0, sound = 0, kept = 0;
        SurfaceQuality before, after;
    };
    std::map<std::string, Row> rows;
    for (const auto& j : all) {
        Row& row = rows[j.kind];
        ++row.outlines;
        row.unsoundBefore += !j.before.IsSound();
        row.unsoundAfter += !j.after.IsSound();
        row.foldsBefore += Folds(j.before);
        row.foldsAfter += Folds(j.after);
        if (KeepsItsAxisAndWasSound(j)) {
            ++row.sound;
            row.kept += j.sameTriangles;
        }
        // The pairs hold pointers, so adding through `sum` changes the row itself. Areas are
        // summed before the division, which weights outlines by size: an overlap of 0.1 on area 1
        // and none on area 9 make 1 %, not the mean of 5 %.
        for (auto [sum, q] : {std::pair{&row.before, &j.before}, std::pair{&row.after, &j.after}}) {
            sum->outline += q->outline;
            sum->overlap += q->overlap;
            sum->spill += q->spill;
            sum->gap += q->gap;
        }
    }
    std::printf("%-18s %8s %16s %14s %22s %22s %22s %12s\n", "kind", "outlines", "unsound", "folded", "overlap %",
                "spill %", "gap %", "kept");
    // The map keeps the kinds sorted by name, so the rows come in the same order on each run.
    for (const auto& [kind, r] : rows) {
        std::printf("%-18s %8d %7d -> %-6d %5d -> %-6d %10s -> %-9s %10s -> %-9s %10s -> %-9s %5d of %-4d\n",
                    kind.c_str(), r.outlines, r.unsoundBefore, r.unsoundAfter, r.foldsBefore, r.foldsAfter,
                    Percent(r.before.overlap, r.before.outline).c_str(),
                    Percent(r.after.overlap, r.after.outline).c_str(),
                    Percent(r.before.spill, r.before.outline).c_str(), Percent(r.after.spill, r.after.outline).c_str(),
                    Percent(r.before.gap, r.before.outline).c_str(), Percent(r.after.gap, r.after.outline).c_str(),
                    r.kept, r.sound);
    }
}

std::string Describe(const Judged& j) { return j.kind + " " + j.outline.name; }

TEST(ConversionQuality, GeneratedOutlinesMeetTheTargets) {
    const auto& all = GeneratedOutlines();
    // Printed before the checks, so the table is there to read when one of them fails.
    PrintTable(all);
    for (const auto& j : all) {
        // A point on another edge, once rotated, lies a rounding off it: the
        // outline may then cross itself, and has no right filling.
        if (IsFlat(j) || (j.kind.starts_with("touching") && !j.projectionCrosses)) {
            EXPECT_TRUE(j.after.IsSound()) << Describe(j);
        }
        // Bent outlines are held to less than flat ones: their triangles must not overlap, but the
        // filling need not be sound. Those whose projection crosses itself are left out.
        if (IsBent(j) && !j.projectionCrosses) {
            EXPECT_FALSE(Folds(j.after)) << Describe(j);
        }
        // Points that coincide only seen along the axis do not touch: no
        // rule for touching outlines may make them worse.
        if (j.kind == "copies lifted") {
            // The allowance of a billionth of the outline's area absorbs rounding: 1e-7 for an
            // area of 100.
            EXPECT_LE(j.after.overlap, j.before.overlap + 1e-9 * j.before.outline) << Describe(j);
        }
    }
}

// Outlines whose axis changed, or whose reference was unsound, are passed over, since there
// different triangles are to be expected.
TEST(ConversionQuality, GeneratedOutlinesKeepSoundTrianglesWhereTheAxisStays) {
    for (const auto& j : GeneratedOutlines())
        if (KeepsItsAxisAndWasSound(j)) {
            EXPECT_TRUE(j.sameTriangles) << Describe(j);
        }
}

// ---- Earcut's fixtures, outer rings in the plane Z = 0.

// Which kind of ring: one that crosses itself, one whose points repeat or lie
// on another edge, or a simple one.
std::string RingKind(const std::vector<Vector3>& points) {
    // Axis 2 drops Z, which is 0 throughout these rings, so the projection loses nothing.
    const auto ring = ProjectedRing(points, 2);
    // Crossing is tested first and wins: a ring that both crosses and touches itself counts as
    // crossing.
    if (FirstProperCrossing(ring)) return "crossing";
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k) {
            const PlanePoint& p = ring[k];
            const PlanePoint& q = ring[(k + 1) % n];
            const PlanePoint& r = ring[i];
            // The box alone does not put r on the edge, nor does Orient alone. For the edge (0, 0)
            // to (4, 4), the point (1, 3) is in the box but off the line, and (5, 5) is on the
            // line but outside the box.
            const bool between = std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
                                 r.y <= std::max(p.y, q.y);
            // An edge's own two ends are skipped, or every ring would count as touching. A
            // repeated point is still found, because it lies on an edge that starts or ends at its
            // twin.
            if (i != k && i != (k + 1) % n && Orient(p, q, r) == 0 && between) return "touching";
        }
    return "simple";
}

double Deviation(const std::vector<testing::Corners>& triangles, const std::vector<Vector3>& points) {
    const double area = testing::OutlineArea(points);
    return area > 0 ? std::fabs(testing::CoveredArea(triangles) - area) / area : 0.0;
}

constexpr std::size_t kLargestFixture = 2000;  // larger ones take minutes in a debug build

TEST(ConversionQuality, EarcutFixturesMeetTheTargets) {
    std::printf("%-22s %6s %-9s %18s %18s %18s %18s\n", "fixture", "points", "ring", "overlap %", "spill %", "gap %",
                "deviation %");
    for (const auto& name : testing::EarcutFixtureNames()) {
        Outline outline = testing::EarcutFixture(name);
        // A larger fixture is passed over entirely and gets no row in the table.
        if (outline.points.size() > kLargestFixture) continue;
        const std::string kind = RingKind(outline.points);
        const Judged j = Judge(kind, outline);
        std::printf("%-22s %6zu %-9s %8s -> %-6s %8s -> %-6s %8s -> %-6s %8s -> %-6s\n", name.c_str(),
                    outline.points.size(), kind.c_str(), Percent(j.before.overlap, j.before.outline).c_str(),
                    Percent(j.after.overlap, j.after.outline).c_str(),
                    Percent(j.before.spill, j.before.outline).c_str(), Percent(j.after.spill, j.after.outline).c_str(),
                    Percent(j.before.gap, j.before.outline).c_str(), Percent(j.after.gap, j.after.outline).c_str(),
                    Percent(Deviation(j.reference, outline.points), 1).c_str(),
                    Percent(Deviation(j.converted, outline.points), 1).c_str());
        // Touching rings have no target of their own; they are held only to the last check, when
        // their reference was sound.
        if (kind == "simple") {
            EXPECT_TRUE(j.after.IsSound()) << name;
        }
        if (kind == "crossing") {
            EXPECT_LE(j.after.overlap, j.before.overlap + 1e-9 * j.before.outline) << name << " gets no worse";
        }
        // Unlike for the generated outlines, a change of axis is no excuse here: a sound reference
        // must be matched exactly.
        if (j.before.IsSound()) {
            EXPECT_TRUE(j.sameTriangles) << name;
        }
    }
}

}  // namespace
}  // namespace zan
