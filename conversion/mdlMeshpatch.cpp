#include "conversion/mdlMeshpatch.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "conversion/exact_orient.hpp"
#include "conversion/facing_axis.hpp"
#include "conversion/split_check.hpp"
#include "conversion/tip_filter.hpp"
#include "errors/error_record.hpp"
#include "plugin/plugin_state.hpp"

namespace zan {

namespace {

thread_local std::vector<TrackPoint> trackPoints;

constexpr double kSearchStart = 1e31;
constexpr double kInsideAngleSum = 359.0;
constexpr std::int32_t kNoPoint = 0;
constexpr std::int32_t kNoInsidePoint = -1;

// ---- Driver arithmetic, guarded as 32-bit counters and doubles are.

std::int32_t CheckedDecrement(std::int32_t n) {
    if (n == std::numeric_limits<std::int32_t>::min()) RaiseRuntimeError(rt::Overflow);
    return n - 1;
}

double Reciprocal(std::int32_t divisor) {
    if (divisor == 0) RaiseRuntimeError(rt::DivisionByZero);
    return 1.0 / static_cast<double>(divisor);
}

// An overflow or an invalid operation in a sum raises the floating-point
// error; NaN handed in (a zero-length vector's angle) passes through.
double CheckedSum(double x, double y) {
    const double sum = x + y;
    const bool invalid = std::isnan(sum) && !std::isnan(x) && !std::isnan(y);
    const bool overflow = std::isinf(sum) && std::isfinite(x) && std::isfinite(y);
    if (invalid || overflow) RaiseRuntimeError(rt::Overflow);
    return sum;
}

void RedimensionTrackPoints(std::int32_t n) {
    trackPoints = {};
    try {
        trackPoints.resize(static_cast<std::size_t>(n) + 1);
    } catch (const std::bad_alloc&) {
        RaiseRuntimeError(rt::OutOfMemory);
    } catch (const std::length_error&) {
        RaiseRuntimeError(rt::OutOfMemory);
    }
}

const Vector3& PointAt(std::int32_t number) {
    if (number < 0 || static_cast<std::size_t>(number) >= trackPoints.size())
        RaiseRuntimeError(rt::SubscriptOutOfRange);
    return trackPoints[static_cast<std::size_t>(number)].Coord;
}

// Entries 1..n of the point table, as the coordinates alone.
std::vector<Vector3> TrackPointCoordinates() {
    std::vector<Vector3> points;
    if (!trackPoints.empty()) points.reserve(trackPoints.size() - 1);
    for (std::size_t k = 1; k < trackPoints.size(); ++k) points.push_back(trackPoints[k].Coord);
    return points;
}

// ---- Walking the outline as a cycle.

void StepOnCyclic(BiLinkList& outline) {
    outline.SetCurrToNext();
    if (outline.IsCurrentZero()) outline.SetCurrToFirst();
}

struct Neighbours {
    std::int32_t before;
    std::int32_t after;
};

Neighbours NeighboursOf(BiLinkList& outline, std::int32_t a) {
    outline.SetCurrToFirstOccurenceOfData(a);
    outline.SetCurrToPrev();
    if (outline.IsCurrentZero()) outline.SetCurrToLast();
    const std::int32_t before = outline.CurrItemData();
    StepOnCyclic(outline);
    StepOnCyclic(outline);
    return {before, outline.CurrItemData()};
}

// The search axis for the tip: Y when the outline faces X, X otherwise.
std::int32_t SearchAxis(std::int32_t axis) { return axis == 0 ? 1 : 0; }

// ---- The mends: a split never cuts across the outline, an ear never covers
// it, and where the outline touches itself both are judged at every copy.

// Where the outline touches itself: for each point number, the first point
// number with the same coordinates in space.
std::vector<std::int32_t> CoincidentPoints() {
    const auto at = [](std::int32_t d) -> const Vector3& { return trackPoints[static_cast<std::size_t>(d)].Coord; };
    std::vector<std::int32_t> site(trackPoints.size());
    std::iota(site.begin(), site.end(), 0);
    // NaN equals nothing, and would break the order: such points coincide with none.
    std::vector<std::int32_t> byPlace;
    for (std::int32_t d = 1; static_cast<std::size_t>(d) < trackPoints.size(); ++d)
        if (std::none_of(at(d).begin(), at(d).end(), [](double x) { return std::isnan(x); })) byPlace.push_back(d);
    std::sort(byPlace.begin(), byPlace.end(), [&at](std::int32_t d, std::int32_t e) {
        return std::tie(at(d)[0], at(d)[1], at(d)[2], d) < std::tie(at(e)[0], at(e)[1], at(e)[2], e);
    });
    for (std::size_t k = 1; k < byPlace.size(); ++k)
        if (at(byPlace[k]) == at(byPlace[k - 1]))
            site[static_cast<std::size_t>(byPlace[k])] = site[static_cast<std::size_t>(byPlace[k - 1])];
    return site;
}

// Whether point d lies on an edge of the outline other than its own two, in
// space, between the edge's ends.
bool LiesOnAnotherEdge(std::int32_t d) {
    const std::int32_t n = static_cast<std::int32_t>(trackPoints.size()) - 1;
    for (std::int32_t e = 1; e <= n; ++e) {
        const std::int32_t f = e % n + 1;
        if (e != d && f != d && LiesOnSegmentInSpace(PointAt(d), PointAt(e), PointAt(f))) return true;
    }
    return false;
}

// For each point number, whether the outline touches itself there: another
// point has its coordinates in space, or it lies on another edge.
std::vector<std::uint8_t> TouchingPoints(const std::vector<std::int32_t>& sites) {
    std::vector<std::uint8_t> touching(sites.size(), 0);
    for (std::size_t d = 1; d < sites.size(); ++d)
        if (sites[d] != static_cast<std::int32_t>(d)) touching[d] = touching[static_cast<std::size_t>(sites[d])] = 1;
    for (std::size_t d = 1; d < sites.size(); ++d)
        if (!touching[d]) touching[d] = LiesOnAnotherEdge(static_cast<std::int32_t>(d));
    return touching;
}

// The current outline seen along the axis, with the point number, the site
// in space and whether the outline touches itself, at each position.
struct ProjectedOutline {
    std::vector<std::int32_t> numbers;
    std::vector<PlanePoint> ring;
    std::vector<std::int32_t> sites;
    std::vector<std::uint8_t> touching;

    std::size_t At(std::int32_t number) const {
        return static_cast<std::size_t>(std::distance(numbers.begin(), std::find(numbers.begin(), numbers.end(), number)));
    }
};

ProjectedOutline Project(BiLinkList& outline, std::int32_t axis, const Touching& touching) {
    const std::int32_t count = outline.Count();
    ProjectedOutline projected;
    projected.numbers.reserve(static_cast<std::size_t>(count));
    projected.ring.reserve(static_cast<std::size_t>(count));
    projected.sites.reserve(static_cast<std::size_t>(count));
    projected.touching.reserve(static_cast<std::size_t>(count));
    outline.SetCurrToFirst();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t d = outline.CurrItemData();
        projected.numbers.push_back(d);
        projected.ring.push_back(DropAxis(PointAt(d), axis));
        projected.sites.push_back(touching.sites[static_cast<std::size_t>(d)]);
        projected.touching.push_back(touching.points[static_cast<std::size_t>(d)]);
        outline.SetCurrToNext();
    }
    return projected;
}

// The point of the tip triangle deepest towards the tip is always visible
// from it; with no such point the tip is an ear.
std::int32_t DeepestPointNumber(const ProjectedOutline& outline, const TipCorner& tip) {
    const auto deepest = DeepestPointInTip(outline.ring, tip);
    return deepest ? outline.numbers[*deepest] : kNoInsidePoint;
}

// A diagonal to a point where the outline touches itself may run along an
// edge through it and leave the outline there; elsewhere the crossing check
// suffices.
bool IsSoundAtTouchingEnd(const ProjectedOutline& outline, const TipCorner& tip, std::size_t w) {
    return !outline.touching[w] || IsDiagonalToATouchingPoint(outline.ring, tip, w);
}

// The angle-sum test takes points outside long thin triangles and the nearest
// point need not be visible from the tip: w stays when its diagonal lies
// inside the outline, at the points that pinch its ends and where it touches
// too, otherwise the split goes to the deepest point.
std::int32_t SplitPointInside(const ProjectedOutline& outline, const TipCorner& tip, std::int32_t w) {
    const std::size_t at = outline.At(w);
    if (IsDiagonalInside(outline.ring, tip, at) && IsDiagonalInsideAtPinches(outline.ring, outline.sites, tip, at) &&
        IsSoundAtTouchingEnd(outline, tip, at))
        return w;
    const auto deepest = DeepestPointInTip(outline.ring, tip);
    // On a touching outline the deepest point may lie on the tip's own side,
    // reached only along it: what enters the ear decides then.
    if (!deepest || !IsSoundAtTouchingEnd(outline, tip, *deepest)) return kNoInsidePoint;
    return outline.numbers[*deepest];
}

// A point off a bent outline's plane sees the corners under less than 360
// degrees even where, seen along the axis, it lies inside the ear: cutting
// the ear would fold the surface over it, so the outline splits there.
std::int32_t SplitPointUnderEar(const ProjectedOutline& outline, const TipCorner& tip) {
    if (!OutlineEntersEar(outline.ring, tip)) return kNoInsidePoint;
    return DeepestPointNumber(outline, tip);
}

// Where two lobes pinch at the tip, the ear may lie outside the other lobe's
// copy of the tip: the zero-length split between the copies separates them.
std::int32_t SplitPointAtPinch(const ProjectedOutline& outline, const TipCorner& tip) {
    const auto copy = CopyShuttingTheEar(outline.ring, outline.sites, tip);
    return copy ? outline.numbers[*copy] : kNoInsidePoint;
}

// A tip reflex by its own neighbours that lies on another edge of the outline
// joins two lobes there: the split along that edge, to its end that is no
// neighbour of the tip, cuts one of them off. Seen along the axis too: an
// ear cut along points on its far side leaves the outline running through
// them, on a bent outline as well. The tip is the outline's extreme point
// along the search axis, so on an outline that does not touch itself seen
// along the axis it is never reflex.
std::int32_t SplitPointAlongEdge(const ProjectedOutline& outline, const TipCorner& tip) {
    if (!IsReflexTip(outline.ring, tip)) return kNoInsidePoint;
    const std::size_t n = outline.numbers.size();
    const Vector3& a = PointAt(outline.numbers[tip.a]);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        if (i == tip.a || j == tip.a) continue;
        if (!LiesOnSegmentInSpace(a, PointAt(outline.numbers[i]), PointAt(outline.numbers[j])) &&
            !LiesOnEdgeSeenAlongAxis(outline.ring, tip.a, i))
            continue;
        const std::size_t end = i != tip.b ? i : j;
        if (end != tip.b && end != tip.c) return outline.numbers[end];
    }
    return kNoInsidePoint;
}

struct TipNumbers {
    std::int32_t a;
    std::int32_t b;
    std::int32_t c;
};

// The checks on the outline seen along the axis, given the tip test's w:
// the point to split at, or none for an ear.
std::int32_t CheckedSplitPoint(BiLinkList& outline, const TipNumbers& numbers, std::int32_t w, std::int32_t axis,
                               const Touching& touching) {
    const ProjectedOutline projected = Project(outline, axis, touching);
    const TipCorner tip{projected.At(numbers.a), projected.At(numbers.b), projected.At(numbers.c)};
    if (const std::int32_t copy = SplitPointAtPinch(projected, tip); copy != kNoInsidePoint)
        w = copy;
    else if (const std::int32_t end = SplitPointAlongEdge(projected, tip); end != kNoInsidePoint)
        w = end;
    else if (w != kNoInsidePoint)
        w = SplitPointInside(projected, tip, w);
    if (w == kNoInsidePoint) w = SplitPointUnderEar(projected, tip);
    return w;
}

// ---- One step of the triangulation.

void AddFirstThree(BiLinkList& outline, EntityHandle group) {
    outline.SetCurrToFirst();
    const std::int32_t first = outline.CurrItemData();
    outline.SetCurrToNext();
    const std::int32_t second = outline.CurrItemData();
    outline.SetCurrToNext();
    AddTriangle(first, second, outline.CurrItemData(), group);
}

// Moves w, the points after it through the tip's predecessor, and the tip into
// the part returned, in this order; the outline keeps the tip, its successor
// and on up to w.
std::vector<std::int32_t> SplitOff(BiLinkList& outline, std::int32_t a, std::int32_t w) {
    std::vector<std::int32_t> part{w};
    outline.SetCurrToFirstOccurenceOfData(w);
    StepOnCyclic(outline);
    for (std::int32_t d = outline.CurrItemData(); d != a; d = outline.CurrItemData()) {
        part.push_back(d);
        outline.DeleteCurr();
        if (outline.IsCurrentZero()) outline.SetCurrToFirst();
    }
    part.push_back(a);
    return part;
}

// The outline's items in list order, taken out of it.
std::vector<std::int32_t> TakeItems(BiLinkList& outline) {
    std::vector<std::int32_t> items;
    items.reserve(static_cast<std::size_t>(outline.Count()));
    outline.SetCurrToFirst();
    while (!outline.IsCurrentZero()) {
        items.push_back(outline.CurrItemData());
        outline.DeleteCurr();
    }
    return items;
}

// A list whose heap refused the item has shown its message and carries on;
// the conversion must not, or a surface with points missing would enter the world.
void AppendPoint(BiLinkList& list, std::int32_t d) {
    const std::int32_t count = list.Count();
    list.Append(d);
    if (list.Count() == count) RaiseRuntimeError(rt::OutOfMemory);
}

std::unique_ptr<BiLinkList> ListOf(const std::vector<std::int32_t>& items) {
    auto list = std::make_unique<BiLinkList>();
    for (const std::int32_t d : items) AppendPoint(*list, d);
    return list;
}

// Cuts the ear at the tip (and returns nothing) or splits the outline along a
// diagonal from the tip (and returns the part split off).
std::vector<std::int32_t> CutAtTip(BiLinkList& outline, EntityHandle group, std::int32_t axis,
                                   const Touching& touching) {
    const std::int32_t a = FindMinCoordPoint(outline, SearchAxis(axis));
    // Without a tip neither cut would shrink the outline.
    if (a == kNoPoint)
        RaiseRuntimeError(rt::InvalidCall, "Track point coordinates are not finite numbers below 1e31");
    const auto [b, c] = NeighboursOf(outline, a);
    const std::int32_t w = CheckedSplitPoint(outline, {a, b, c}, FindPointInsideTriangle(a, b, c, outline), axis, touching);
    if (w != kNoInsidePoint) return SplitOff(outline, a, w);
    AddTriangle(b, a, c, group);
    outline.FindAndDelete(a);
    return {};
}

void AddPolygon(const Vector3& first, const Vector3& second, const Vector3& third, VertexRecord& record,
                EntityHandle group) {
    const EntityHandle polygon = Services().CreatePolygon();
    for (const Vector3* corner : {&first, &second, &third}) {
        std::copy(corner->begin(), corner->end(), record.begin());
        Services().AddPolygonVertex(polygon, record);
    }
    Services().CompletePolygon(polygon);
    Services().AddPolygonToGroup(polygon, group);
    SetVerticesFromPolygon(polygon);
}

}  // namespace

std::vector<TrackPoint>& TrackPoints() { return trackPoints; }

EntityHandle ConvertTrackToPolygons(const EntityHandle& track) {
    const std::string name = Services().GetTrackName(track);
    const EntityHandle group = Services().CreateGroup(name + "_2_Pols");
    const std::int32_t n = Services().GetTrackPointCount(track);
    if (n < 0)
        RaiseRuntimeError(rt::SubscriptOutOfRange,
                          "The track reports a negative number of points (" + std::to_string(n) + ")");

    BiLinkList outline;
    RedimensionTrackPoints(n);
    const std::int32_t last = CheckedDecrement(n);
    Vector3 edge{};
    Vector3 previousEdge{};
    Vector3 pointNormal{};
    Vector3 normalSum{};
    for (std::int32_t i = 0; i <= last; ++i) {
        Services().GetTrackPoint(track, i, trackPoints[static_cast<std::size_t>(i) + 1].Coord);
        AppendPoint(outline, i + 1);
        if (i >= 1) {
            previousEdge = edge;
            Services().GetVectorBetweenPoints(PointAt(i), PointAt(i + 1), edge);
        }
        if (i >= 2) {
            Services().GetCrossProduct(previousEdge, edge, pointNormal);
            Services().NormalizeVector(pointNormal, pointNormal);
            Services().AddToVector(normalSum, pointNormal);
        }
    }
    // The divisor is n - 1, not the n - 2 normals summed: only its failure at
    // n = 1 shows, the direction stays.
    const Vector3 unitNormalSum = normalSum;
    Services().ScaleVector(normalSum, Reciprocal(last));
    Services().CopyVector(pointNormal, normalSum);
    Services().NormalizeVector(pointNormal, pointNormal);

    const auto points = TrackPointCoordinates();
    TriangulatePolygon(outline, group, ChooseFacingAxis(points, unitNormalSum, GetDominantAxis(pointNormal)));
    return group;
}

std::int32_t GetDominantAxis(const Vector3& v) {
    const double x = std::fabs(v[0]);
    const double y = std::fabs(v[1]);
    const double z = std::fabs(v[2]);
    if (x > y) return x > z ? 0 : 2;
    return y > z ? 1 : 2;
}

void TriangulatePolygon(BiLinkList& list, EntityHandle group, std::int32_t axis) {
    // Depth-first, as nested calls would go, without their native stack. One
    // outline at a time is worked on as a list; an ear keeps it, a split sets
    // the part to go second aside. Parts set aside keep only their point
    // numbers in list order, the one to go next last.
    const Touching touching = WhereTheOutlineTouches();
    std::vector<std::vector<std::int32_t>> waiting;
    std::unique_ptr<BiLinkList> owned;
    BiLinkList* outline = &list;
    for (;;) {
        if (outline->Count() >= 4) {
            std::vector<std::int32_t> part = CutAtTip(*outline, group, axis, touching);
            if (part.empty()) continue;
            if (outline->Count() > static_cast<std::int32_t>(part.size())) {
                waiting.push_back(std::move(part));
            } else {
                waiting.push_back(TakeItems(*outline));
                owned = ListOf(part);
                outline = owned.get();
            }
            continue;
        }
        if (outline->Count() == 3) AddFirstThree(*outline, group);
        if (waiting.empty()) return;
        std::unique_ptr<BiLinkList> next = ListOf(waiting.back());
        waiting.pop_back();
        owned = std::move(next);
        outline = owned.get();
    }
}

std::int32_t FindMinCoordPoint(BiLinkList& list, std::int32_t u) {
    if (u < 0 || u > 2) RaiseRuntimeError(rt::SubscriptOutOfRange);
    double best = kSearchStart;
    std::int32_t result = kNoPoint;
    list.SetCurrToFirst();
    const std::int32_t count = list.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t d = list.CurrItemData();
        const double x = PointAt(d)[static_cast<std::size_t>(u)];
        if (x < best) {
            best = x;
            result = d;
        }
        list.SetCurrToNext();
    }
    return result;
}

std::int32_t FindPointInsideTriangle(std::int32_t a, std::int32_t b, std::int32_t c, BiLinkList& list) {
    const Vector3 A = PointAt(a);
    const Vector3 B = PointAt(b);
    const Vector3 C = PointAt(c);
    const TipFilter filter(A, B, C);
    double best = kSearchStart;
    std::int32_t result = kNoInsidePoint;
    list.SetCurrToFirst();
    const std::int32_t count = list.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t d = list.CurrItemData();
        list.SetCurrToNext();
        if (d == a || d == b || d == c) continue;
        const Vector3 P = PointAt(d);
        if (filter.Skips(P)) continue;
        Vector3 toA{};
        Vector3 toB{};
        Vector3 toC{};
        Services().GetVectorBetweenPoints(P, A, toA);
        Services().GetVectorBetweenPoints(P, B, toB);
        Services().GetVectorBetweenPoints(P, C, toC);
        const double g1 = Services().GetAngleBetweenVectors(toA, toB);
        const double g2 = Services().GetAngleBetweenVectors(toB, toC);
        const double g3 = Services().GetAngleBetweenVectors(toC, toA);
        // Inside or on the border the corners are seen under 360 degrees.
        if (CheckedSum(CheckedSum(g2, g1), g3) > kInsideAngleSum) {
            const double dist = Services().GetDistanceBetweenPoints(A, P);
            if (dist < best) {
                best = dist;
                result = d;
            }
        }
    }
    return result;
}

Touching WhereTheOutlineTouches() {
    Touching touching{CoincidentPoints(), {}};
    touching.points = TouchingPoints(touching.sites);
    return touching;
}

std::int32_t SplitPointOfTip(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t w, BiLinkList& list,
                             std::int32_t axis, const Touching& touching) {
    return CheckedSplitPoint(list, {a, b, c}, w, axis, touching);
}

void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c, EntityHandle group) {
    const Vector3 A = PointAt(a);
    const Vector3 B = PointAt(b);
    const Vector3 C = PointAt(c);
    VertexRecord record{};
    record[3] = 0.0;
    record[4] = 0.0;
    record[5] = 100.0;
    // Both windings, so the surface shows from either side.
    AddPolygon(A, B, C, record, group);
    AddPolygon(A, C, B, record, group);
}

void SetVerticesFromPolygon(EntityHandle polygon) {
    VertexHandle vertex = Services().GetFirstPolygonVertex(polygon);
    Vector4 record{};
    Services().GetPolygonVector4(polygon, record);
    while (vertex != 0) {
        Services().SetVertexVector4(vertex, record);
        vertex = Services().GetNextPolygonVertex(vertex);
    }
}

}  // namespace zan
