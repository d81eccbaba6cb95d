// The outline triangulation: the steps that cut a part at its tip, an ear
// or a split, until every part is one triangle. The plain model it equals,
// step for step, is tests/support/reference_triangulation.cpp (all checks).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "conversion/exact_orient.hpp"
#include "conversion/split_check.hpp"
#include "conversion/triangulation.hpp"

namespace zan {

namespace {

constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);

}  // namespace

Triangulation::Triangulation(HostServices& host, std::span<const Vector3> points, std::span<const std::int32_t> numbers,
                             EntityHandle group, FacingAxis facing)
    : host_(host), group_(group), axis_(facing.axis), places_(points, numbers, facing.axis),
      index_(places_.plane, places_.indexed), order_(places_.plane, facing.axis), nodes_(numbers.size()) {
    const std::size_t n = places_.Count();
    for (std::size_t p = 0; p < n; ++p)
        if (!places_.indexed[p]) unindexed_.push_back(static_cast<std::int32_t>(p));
    const auto along = static_cast<std::size_t>(axis_);
    flat_ = std::all_of(numbers.begin(), numbers.end(), [&](std::int32_t d) {
        return points[static_cast<std::size_t>(d - 1)][along] == places_.Space(0)[along];
    });
    spaceTrusted_ = std::all_of(numbers.begin(), numbers.end(), [&](std::int32_t d) {
        const Vector3& p = points[static_cast<std::size_t>(d - 1)];
        return std::all_of(p.begin(), p.end(), IsTrustedCoordinate);
    });
    // The coordinates in the plane are some of those in space.
    areaTrusted_ = spaceTrusted_ || std::all_of(places_.plane.begin(), places_.plane.end(), IsTrustedForArea);
    if (areaTrusted_) areaOrigin_ = AreaOrigin(places_.plane);
    // The nodes come linked in place order: only the edges with an end out
    // of the index are listed.
    for (std::size_t p = 0; p < n; ++p)
        if (const std::size_t next = p + 1 == n ? 0 : p + 1; !places_.indexed[p] || !places_.indexed[next])
            Link(static_cast<std::int32_t>(p), static_cast<std::int32_t>(next));
    // An outline seen along the axis that meets itself nowhere there touches
    // itself nowhere in space: the test in space looks along the axis too.
    touching_ = facing.meetsNowhere ? NoSelfTouching(n) : FindSelfTouching(places_, order_, index_);
    // Places share sites only where the index of sites is made.
    if (touching_.sites) {
        alikeSite_.assign(n, 1);
        siteSlot_.assign(n, 0);
        for (std::size_t p = 0; p < n; ++p) {
            const auto site = static_cast<std::size_t>(touching_.siteOf[p]);
            if (touching_.SharesSite(p) && !AlikeBitForBit(places_.Space(p), places_.Space(site))) alikeSite_[site] = 0;
        }
        firstLeft_ = touching_.siteOf;
    }
    outlineSimple_ = flat_ && areaTrusted_ && !touching_.Anywhere() && facing.clean;
}

void Triangulation::SumArea(Part& part, bool exact) {
    part.area = {};
    if (exact) part.area.exact.emplace();
    std::int32_t node = part.entry;
    do {
        part.area.AddEdge(Plane(node), Plane(Next(node)), areaOrigin_, 1.0);
        node = Next(node);
    } while (node != part.entry);
}

// The sign of the running area where its error bound decides it, else the
// exact sign of the part's ring in list order: on trusted coordinates the
// running area's exact sum, which the part keeps from then on (a part of no
// area, as a ring that keeps coming back to the same points cuts into, would
// else be walked at every step), on others the ring's own.
int Triangulation::Sense(Part& part) {
    if (areaTrusted_) {
        if (const int sign = part.area.DecidedSign(); sign != 0) return sign;
        if (!part.area.exact) SumArea(part, true);
        return part.area.exact->Sign() < 0 ? -1 : 1;
    }
    std::vector<PlanePoint> ring;
    ring.reserve(static_cast<std::size_t>(part.count));
    const std::int32_t first = nodes_.FirstNode(part);
    std::int32_t node = first;
    do {
        ring.push_back(Plane(node));
        node = nodes_.Next(node);
    } while (node != first);
    return TurningSense(ring);
}

void Triangulation::CutEar(Part& part, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    AddTriangle(host_, places_.points, Number(b), Number(a), Number(c), group_);
    part.area.AddEdge(Plane(b), Plane(a), areaOrigin_, -1.0);
    part.area.AddEdge(Plane(a), Plane(c), areaOrigin_, -1.0);
    part.area.AddEdge(Plane(b), Plane(c), areaOrigin_, 1.0);
    nodes_.PartOf(a) = kNone;
    LeaveOutOfIndexIfGone(a);
    Link(b, c);
    if (!alikeSite_.empty())
        for (const std::int32_t node : {a, b, c}) Regroup(node);
    if (part.entry == a) part.entry = c;
    --part.count;
}

// Splits along the diagonal from the tip a to w: the part split off holds w,
// the points after it through the tip's predecessor, and the tip, in this
// order (its list starts at w); the part kept holds the tip, its successor
// and on up to w. The smaller of the two moves to new nodes and new tip
// keys, so that a split costs in proportion to it; the larger is `part`
// afterwards, and the other is returned.
Triangulation::SplitOff Triangulation::Split(Part& part, std::int32_t a, std::int32_t w) {
    // Count both parts at once, stopping at the end of the shorter.
    std::int32_t offCount = 1;
    std::int32_t keptCount = 1;
    std::int32_t fromW = w;
    std::int32_t fromA = a;
    while (fromW != a && fromA != w) {
        fromW = Next(fromW);
        fromA = Next(fromA);
        ++offCount;
        ++keptCount;
    }
    const bool offIsSmaller = fromW == a;
    if (offIsSmaller)
        keptCount = part.count + 2 - offCount;
    else
        offCount = part.count + 2 - keptCount;

    Part moved{nextPartId_++, kNone, offIsSmaller ? static_cast<std::int32_t>(nodes_.Place(w)) : part.origin,
               offIsSmaller ? offCount : keptCount};
    // The smaller part runs from `first` round to `last`: its inner nodes
    // move, its ends get new nodes at their places and it closes from the
    // new node of `last` to that of `first`; the larger closes from `first`
    // to `last`.
    const std::int32_t first = offIsSmaller ? w : a;
    const std::int32_t last = offIsSmaller ? a : w;
    for (std::int32_t node = Next(first); node != last; node = Next(node)) {
        nodes_.PartOf(node) = moved.id;
        if (nodes_.CanBeTip(node, order_)) moved.tips.push_back(nodes_.TipKey(node, order_));
    }
    const std::int32_t newFirst = nodes_.AddNode(first, moved.id);
    const std::int32_t newLast = nodes_.AddNode(last, moved.id);
    for (const std::int32_t added : {newFirst, newLast})
        if (nodes_.CanBeTip(added, order_)) moved.tips.push_back(nodes_.TipKey(added, order_));
    std::sort(moved.tips.begin(), moved.tips.end());
    const std::int32_t afterFirst = Next(first);
    const std::int32_t beforeLast = Prev(last);
    Link(newFirst, afterFirst);
    Link(beforeLast, newLast);
    Link(newLast, newFirst);
    Link(first, last);
    if (!alikeSite_.empty()) {
        Regroup(first);
        Regroup(last);
        std::int32_t node = newFirst;
        do {
            Regroup(node);
            node = Next(node);
        } while (node != newFirst);
    }
    moved.entry = newFirst;
    part.entry = a;
    part.count = offIsSmaller ? keptCount : offCount;
    part.origin = offIsSmaller ? part.origin : static_cast<std::int32_t>(nodes_.Place(w));
    SumArea(moved, part.area.exact.has_value());
    part.area.Remove(moved.area);
    return {std::move(moved), offIsSmaller};
}

void Triangulation::Regroup(std::int32_t node) {
    const std::size_t place = nodes_.Place(node);
    if (!touching_.SharesSite(place)) return;
    if (nodes_.PartOf(node) == kNone) return corners_.Leave(node);
    const auto site = [&](std::int32_t at) { return touching_.siteOf[nodes_.Place(at)]; };
    corners_.Set(node, static_cast<std::int32_t>(place),
                 {nodes_.PartOf(node), site(node), site(Prev(node)), site(Next(node))});
}

void Triangulation::AddLastTriangle(Part& part) {
    const std::int32_t first = nodes_.FirstNode(part);
    const std::int32_t second = Next(first);
    AddTriangle(host_, places_.points, Number(first), Number(second), Number(Next(second)), group_);
    // Done: its nodes leave their places' chains, which a place every split
    // of a fan ends at would otherwise fill for the searches of later parts.
    for (std::int32_t node = first, k = 0; k < 3; node = Next(node), ++k) nodes_.PartOf(node) = kNone;
}

// The index need find only the nodes of the part worked on: a part set
// aside or done leaves it, but for the places it shares with the part worked
// on next (a split's diagonal ends, `kept`), and comes back when taken up.
// Otherwise the tip tests of a part that splits off many small ones, as a
// comb does, look through all of theirs.
void Triangulation::SetInIndex(const Part& part, bool found, std::size_t kept, std::size_t alsoKept) {
    // A triangle taken up is done at once, with no query, and leaves again.
    if (found && part.count < 4) return;
    std::int32_t node = part.entry;
    do {
        const std::size_t place = nodes_.Place(node);
        if (place != kept && place != alsoKept && places_.indexed[place]) {
            if (found)
                index_.Restore(static_cast<std::int32_t>(place));
            else
                index_.Remove(static_cast<std::int32_t>(place));
        }
        node = Next(node);
    } while (node != part.entry);
}

// The steps of the plain model's Triangulate, depth-first as its nested
// calls go: an ear keeps the part, a split works on the larger part first
// and sets the other aside. Its tip, its nearest point inside (the tip
// test) and its checks are the model's, asked of what lies near the tip;
// on a simple part only those that can fire.
void Triangulation::Run() {
    const auto n = static_cast<std::int32_t>(places_.Count());
    std::vector<Part> waiting;
    Part part{0, 0, 0, n};
    part.tipsInPlaceOrder = true;
    part.simple = outlineSimple_;
    SumArea(part, false);
    if (!alikeSite_.empty())
        for (std::int32_t node = 0; node < n; ++node) Regroup(node);
    for (;;) {
        while (part.count >= 4) {
            const std::int32_t a = nodes_.Tip(part, order_);
            const TipFilter filter(Space(a), Space(Prev(a)), Space(Next(a)));
            const std::int32_t inside = NearestInside(part, filter, a);
            bool keepsSimple = false;
            const std::int32_t w = part.simple ? SimpleSplitPoint(part, a, inside, keepsSimple)
                                               : CheckedSplitPoint(part, a, inside);
            if (w == kNone) {
                CutEar(part, a);
                continue;
            }
            // The part split off goes first unless the part kept is larger;
            // `part` is the larger now, so only equal counts go to the other.
            SplitOff other = Split(part, a, w);
            part.simple = other.part.simple = part.simple && keepsSimple;
            if (other.isFirstPart && other.part.count == part.count) {
                waiting.push_back(std::move(part));
                part = std::move(other.part);
            } else {
                waiting.push_back(std::move(other.part));
            }
            SetInIndex(waiting.back(), false, nodes_.Place(a), nodes_.Place(w));
        }
        AddLastTriangle(part);
        if (waiting.empty()) return;
        SetInIndex(part, false, kNoPlace, kNoPlace);
        part = std::move(waiting.back());
        waiting.pop_back();
        SetInIndex(part, true, kNoPlace, kNoPlace);
    }
}

void TriangulatePointNumbers(HostServices& host, std::span<const Vector3> points, std::span<const std::int32_t> numbers,
                             EntityHandle group, FacingAxis facing) {
    // Fewer than 3 points make no triangle.
    if (numbers.size() >= 3) Triangulation(host, points, numbers, group, facing).Run();
}

std::vector<std::int32_t> TakePointNumbers(BiLinkList& list) {
    std::vector<std::int32_t> numbers;
    numbers.reserve(static_cast<std::size_t>(list.Count()));
    list.SetCurrToFirst();
    while (!list.IsCurrentZero()) {
        numbers.push_back(list.CurrItemData());
        list.DeleteCurr();
    }
    return numbers;
}

void TriangulatePolygon(HostServices& host, std::span<const Vector3> points, BiLinkList& list, EntityHandle group,
                        FacingAxis facing) {
    TriangulatePointNumbers(host, points, TakePointNumbers(list), group, facing);
}

}  // namespace zan
