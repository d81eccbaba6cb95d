// The checks of a cut on the outline seen along the axis: a split never
// cuts across the outline, an ear never covers it, and where the outline
// touches itself both are judged at every node of the site. Each reads as
// its whole-ring form in tests/support/whole_ring_checks.cpp, asked only of
// the nodes and edges near the tip.
#include <algorithm>
#include <array>
#include <utility>

#include "conversion/split_check.hpp"
#include "conversion/tolerances.hpp"
#include "conversion/triangulation.hpp"

namespace zan {

// The checks on the outline seen along the axis, given the tip test's w:
// the node to split at, or none for an ear.
std::int32_t Triangulation::CheckedSplitPoint(Part& part, std::int32_t a, std::int32_t w) {
    const bool noneInside = w == kNone;
    if (const std::int32_t pinch = SplitPointAtPinch(part, a); pinch != kNone)
        w = pinch;
    else if (const std::int32_t end = SplitPointAlongEdge(part, a); end != kNone)
        w = end;
    else if (w != kNone)
        w = SplitPointInside(part, a, w);
    if (w == kNone) w = SplitPointUnderEar(part, a, noneInside);
    return w;
}

// The checks on a simple part, given the tip test's w, where most cannot fire:
// - No site is shared and no point lies on another edge, so nothing pinches
//   and no end of a diagonal touches the outline; the tip, extreme along the
//   search axis, is never reflex, so no split runs along an edge.
// - With no point inside, the ear stands: flat, a point of the closed ear but
//   its corners sees them under 360 degrees and is found inside (where the
//   ear lies within a nearest search's reach), so an edge
//   entering the ear would have to leave it across the tip's own edges or
//   through a corner, or cross b-c twice.
// - An edge crossing the diagonal to w in the closed ear crosses it deeper
//   than w (seen from b-c), and runs on, deeper still, to an end in the ear:
//   it cannot leave the ear across the tip's own edges, nor across b-c while
//   going deeper. So do a node on the diagonal and an edge along it. The
//   edges at the nodes deeper than w are those to look at; the many that may
//   lie as deep, along b-c itself as on a comb's back, are not. Beyond b-c,
//   in the lens the angle sum adds, w is checked against every edge near the
//   diagonal.
// - The deepest point's diagonal neither passes through a node nor is
//   crossed: either would take a node deeper in the ear. With no such point
//   the ear holds no node and stands.
// A split along a diagonal that no edge crosses and no node lies on leaves
// two simple parts; `keepsSimple` says whether the split returned does.
std::int32_t Triangulation::SimpleSplitPoint(Part& part, std::int32_t a, std::int32_t w, bool& keepsSimple) {
    keepsSimple = true;
    if (w == kNone) {
        if (EarWithinSearch(a)) return kNone;
        // An inside point that far off is never the nearest: the whole
        // check decides.
        keepsSimple = false;
        return SplitPointUnderEar(part, a, false);
    }
    const PlanePoint& b = Plane(Prev(a));
    const PlanePoint& c = Plane(Next(a));
    if (!InsideAngleAtTip(Plane(a), b, c, Plane(w), Sense(part))) return DeepestPointInTip(part, a);
    if (!InClosedTriangle(b, Plane(a), c, Plane(w))) {
        const Meeting meeting = DiagonalMeets(a, w, EdgesFromTip(part, EdgeBox(Plane(a), Plane(w))));
        if (meeting == Meeting::Crossing) return DeepestPointInTip(part, a);
        keepsSimple = meeting == Meeting::None;
        return w;
    }
    // The deepest point lies deeper than w too, where a crossing is.
    Nodes& deeper = NodesInEar(part, a, w);
    edgesAtEar_.clear();
    AppendEdgesAt(deeper, edgesAtEar_);
    const Meeting meeting = DiagonalMeets(a, w, edgesAtEar_);
    if (meeting == Meeting::Crossing) return DeepestPointInTip(part, a, deeper);
    keepsSimple = meeting == Meeting::None;
    return w;
}

// Where two lobes pinch at the tip, the ear may lie outside the other lobe's
// node at the tip's site: the zero-length split between the two separates
// them. Such a node next to the tip would split off no triangle; a tip reflex by its
// own neighbours has no ear at all.
//
// A straight tip splits at none of them, so its site is not listed; else the
// split goes to the first in list order of those that qualify. Whether a
// node qualifies asks only about its corner, alike for all of its group;
// a node of the tip's own group, its neighbours at the tip's neighbours'
// points, turns as the tip does and holds no ear outside it.
std::int32_t Triangulation::SplitPointAtPinch(Part& part, std::int32_t a) {
    const std::size_t place = nodes_.Place(a);
    if (!touching_.SharesSite(place)) return kNone;
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    const int orient = Orient(Plane(b), Plane(a), Plane(c));
    if (orient == 0) return kNone;
    const int s = Sense(part);
    const std::int32_t site = touching_.siteOf[place];
    std::int32_t first = kNone;
    if (s * orient < 0) {
        // Reflex: every node there qualifies, the first in list order wins.
        corners_.VisitInPlaceOrder(part.id, site, part.origin, [&](std::int32_t j) {
            first = j != a ? j : kNone;
            return j == a;
        });
        return first;
    }
    const std::int32_t own = corners_.GroupOf(a);
    for (std::int32_t g = corners_.FirstGroup(part.id, site); g != kNone; g = corners_.NextGroup(g)) {
        const std::int32_t j = corners_.AnyMember(g);
        if (g == own || !OutsideHoldsTheEar(Plane(Prev(j)), Plane(j), Plane(Next(j)), Plane(b), Plane(c), s)) continue;
        first = FirstOfGroup(part, g, a, first);
    }
    return first;
}

std::int32_t Triangulation::FirstOfGroup(const Part& part, std::int32_t group, std::int32_t skip,
                                         std::int32_t first) const {
    const std::int32_t start = corners_.AnyMember(group);
    std::int32_t j = start;
    do {
        if (j != skip && (first == kNone || nodes_.Position(j, part) < nodes_.Position(first, part))) first = j;
        j = corners_.NextMember(j);
    } while (j != start);
    return first;
}

// A tip reflex by its own neighbours that lies on another edge of the outline
// joins two lobes there: the split along that edge, to its end that is no
// neighbour of the tip, cuts one of them off. Seen along the axis too. The
// tip is the outline's extreme point along the search axis, so on an outline
// that does not touch itself seen along the axis it is never reflex.
std::int32_t Triangulation::SplitPointAlongEdge(Part& part, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    if (!IsReflex(Plane(b), Plane(a), Plane(c), Sense(part))) return kNone;
    const PlanePoint& p = Plane(a);
    Nodes& edges = EdgesFromTip(part, {p.x, p.y, p.x, p.y});
    nodes_.SortByPosition(edges, part);
    for (const std::int32_t i : edges) {
        const std::int32_t j = Next(i);
        if (i == a || j == a) continue;
        if (!LiesOnSegmentInSpace(Space(a), Space(i), Space(j)) && !LiesOnEdgeInPlane(p, Plane(i), Plane(j))) continue;
        const std::int32_t end = i != b ? i : j;
        if (end != b && end != c) return end;
    }
    return kNone;
}

// The angle-sum test takes points outside long thin triangles and the nearest
// point need not be visible from the tip: w stays when its diagonal lies
// inside the outline, at the points that pinch its ends and where it touches
// too, otherwise the split goes to the deepest point. On a touching outline
// the deepest point may lie on the tip's own side, reached only along it:
// what enters the ear decides then.
std::int32_t Triangulation::SplitPointInside(Part& part, std::int32_t a, std::int32_t w) {
    if (IsDiagonalInside(part, a, w) && IsDiagonalInsideAtPinches(part, a, w) && IsSoundAtTouchingEnd(part, a, w))
        return w;
    const std::int32_t deepest = DeepestPointInTip(part, a);
    if (deepest == kNone || !IsSoundAtTouchingEnd(part, a, deepest)) return kNone;
    return deepest;
}

// A point off a bent outline's plane sees the corners under less than 360
// degrees even where, seen along the axis, it lies inside the ear: cutting
// the ear would fold the surface over it, so the outline splits there.
std::int32_t Triangulation::SplitPointUnderEar(Part& part, std::int32_t a, bool noneInside) {
    if (noneInside && NothingEntersEmptyEar(part, a)) return kNone;
    return OutlineEntersEar(part, a) ? DeepestPointInTip(part, a) : kNone;
}

// Where the tip test found no point inside a flat outline, the closed ear
// holds no node off its corners' points: each sees them under 360 degrees.
// An edge entering the ear then enters and leaves it on its border: across
// b-c, or from a node at b's or c's point, it leaves across a-b or a-c, or
// at a's point. No edge runs on through a into the ear, as no node lies
// before the tip along the search axis; an edge from a's point is one of
// another node there. So where no node shares a's point and no edge near
// the ear crosses the tip's own edges, the ear stands; elsewhere the whole
// check decides.
bool Triangulation::NothingEntersEmptyEar(Part& part, std::int32_t a) {
    if (!flat_ || !areaTrusted_ || !EarWithinSearch(a) || touching_.SharesSite(nodes_.Place(a))) return false;
    // Where b's or c's point is shared, the edges at it, as at a hub, would
    // all meet the query: the whole check passes such a site over at once.
    if (touching_.SharesSite(nodes_.Place(Prev(a))) || touching_.SharesSite(nodes_.Place(Next(a)))) return false;
    const PlanePoint& tip = Plane(a);
    const PlanePoint& b = Plane(Prev(a));
    const PlanePoint& c = Plane(Next(a));
    const std::array<PlanePoint, 3> ear{b, tip, c};
    const PlaneBox before = EdgeBox(tip, b);
    const PlaneBox after = EdgeBox(tip, c);
    for (const std::int32_t i : EdgesFromTip(part, BoxAround(ear))) {
        const PlanePoint& p = Plane(i);
        const PlanePoint& q = Plane(Next(i));
        // Segments that properly cross have boxes that meet.
        const PlaneBox edge = EdgeBox(p, q);
        if ((edge.Meets(before) && ProperlyCross(tip, b, p, q)) || (edge.Meets(after) && ProperlyCross(tip, c, p, q)))
            return false;
    }
    return true;
}

// A nearest search starts from kSearchStart: an inside point no nearer the
// tip is never found. No point of the closed ear lies farther from the tip
// than its farther neighbour, within the diagonal of a box holding the ear,
// so an ear in a box that spans at most a quarter of that on each side lies
// well within reach, whatever the host's rounding of distances. Most
// outlines lie in such a box as a whole.
bool Triangulation::EarWithinSearchSlow(std::int32_t a) {
    const auto within = [](const PlaneBox& box) {
        return box.maxX - box.minX <= kSearchStart / 4 && box.maxY - box.minY <= kSearchStart / 4;
    };
    if (outlineWithinSearch_ == kUnknown) {
        outlineWithinSearch_ = within(BoxAround(places_.plane)) ? kYes : kNo;
        if (outlineWithinSearch_ == kYes) return true;
    }
    const std::array<PlanePoint, 3> ear{Plane(Prev(a)), Plane(a), Plane(Next(a))};
    return within(BoxAround(ear));
}

bool Triangulation::IsDiagonalInside(Part& part, std::int32_t a, std::int32_t w) {
    return InsideAngleAtTip(Plane(a), Plane(Prev(a)), Plane(Next(a)), Plane(w), Sense(part)) &&
           DiagonalMeets(a, w, EdgesFromTip(part, EdgeBox(Plane(a), Plane(w)))) != Meeting::Crossing;
}

// Of the edges from `starts`, whether one crosses the diagonal from the tip
// to w, else whether one starts on it, past its ends.
Triangulation::Meeting Triangulation::DiagonalMeets(std::int32_t a, std::int32_t w, const Nodes& starts) {
    const PlanePoint& p = Plane(a);
    const PlanePoint& q = Plane(w);
    Meeting meeting = Meeting::None;
    for (const std::int32_t e : starts) {
        const std::int32_t f = Next(e);
        if (e != a && e != w && OnClosedSegment(p, q, Plane(e))) meeting = Meeting::Node;
        if (e == a || e == w || f == a || f == w) continue;
        if (ProperlyCross(p, q, Plane(e), Plane(f))) return Meeting::Crossing;
    }
    return meeting;
}

bool Triangulation::IsDiagonalInsideAtPinches(Part& part, std::int32_t a, std::int32_t w) {
    const auto pinched = [&](std::int32_t end) { return touching_.SharesSite(nodes_.Place(end)); };
    if (!pinched(a) && !pinched(w)) return true;
    const int s = Sense(part);
    for (const auto& [end, other] : {std::pair{a, w}, std::pair{w, a}}) {
        if (!pinched(end)) continue;
        // The check asks only about each node's corner: once a group.
        for (std::int32_t g = corners_.FirstGroup(part.id, touching_.siteOf[nodes_.Place(end)]); g != kNone;
             g = corners_.NextGroup(g)) {
            std::int32_t j = corners_.AnyMember(g);
            if (j == end) j = corners_.NextMember(j);
            if (j == end) continue;
            const PlanePoint& before = Plane(Prev(j));
            const PlanePoint& after = Plane(Next(j));
            if (IsReflex(before, Plane(j), after, s) && !InsideAngleAtTip(Plane(j), before, after, Plane(other), s))
                return false;
        }
    }
    return true;
}

// A diagonal to a point where the outline touches itself may run along an
// edge through it and leave the outline there; judged on the part's whole
// ring, which only such points need.
bool Triangulation::IsSoundAtTouchingEnd(Part& part, std::int32_t a, std::int32_t w) {
    if (!touching_.touching[nodes_.Place(w)]) return true;
    std::vector<PlanePoint> ring;
    ring.reserve(static_cast<std::size_t>(part.count));
    TipCorner tip{};
    std::size_t at = 0;
    const std::int32_t first = nodes_.FirstNode(part);
    std::int32_t node = first;
    do {
        if (node == a) tip.a = ring.size();
        if (node == Prev(a)) tip.b = ring.size();
        if (node == Next(a)) tip.c = ring.size();
        if (node == w) at = ring.size();
        ring.push_back(Plane(node));
        node = Next(node);
    } while (node != first);
    return IsDiagonalToATouchingPoint(ring, tip, at, Sense(part));
}

// The point of the tip triangle deepest towards the tip is always visible
// from it; with no such point the tip is an ear. Of points as deep the first
// in list order: looked at in that order, as "deeper" on points out of the
// trusted range need not order them.
//
// On coordinates trusted for area "deeper" and nearer are exact and order
// the points: the deepest is searched for, not listed.
std::int32_t Triangulation::DeepestPointInTip(const Part& part, std::int32_t a) {
    return areaTrusted_ ? DeepestInEar(part, a) : DeepestPointInTip(part, a, NodesInEar(part, a));
}

std::int32_t Triangulation::DeepestPointInTip(const Part& part, std::int32_t a, Nodes& inEar) {
    const PlanePoint& b = Plane(Prev(a));
    const PlanePoint& c = Plane(Next(a));
    const int side = Orient(b, c, Plane(a));
    nodes_.SortByPosition(inEar, part);
    std::int32_t best = kNone;
    for (const std::int32_t i : inEar)
        if (best == kNone || IsDeeperInTip(b, c, Plane(a), side, Plane(best), Plane(i))) best = i;
    return best;
}

// Whether the outline reaches into the open triangle (b, a, c): a point
// inside it, an edge starting into it from a point on its border, or an edge
// crossing its side b-c.
//
// Where the signs are exact, nodes at the corners' points (many, where the
// outline keeps coming back to a site) are never looked at. From a corner X
// an edge starts into the triangle exactly when its other end q lies strictly
// inside both sides through X. Then q lies inside, or on the open side
// opposite X, and is a node off the corners whose edge back to X starts in
// too; or q lies beyond that side, which the edge then properly crosses.
// Opposite a it is b-c, crossed anyway; opposite b and c the edges to look
// at are those from a node at b's point (not b) across a-c, and from c's
// across a-b. An edge between corners' points crosses no side.
bool Triangulation::OutlineEntersEar(Part& part, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    const std::array<PlanePoint, 3> ear{Plane(b), Plane(a), Plane(c)};
    if (Orient(ear[0], ear[1], ear[2]) == 0) return false;
    const bool offCorners = areaTrusted_;
    const auto fromCorner = [&](std::int32_t i, std::int32_t j, std::int32_t corner) {
        const auto at = [&](std::int32_t node) { return node != corner && SamePoint(Plane(node), Plane(corner)); };
        return at(i) || at(j);
    };
    const std::array<PlanePoint, 2> side{ear[0], ear[2]};
    for (const std::int32_t i : offCorners ? EdgesNearOffCorners(part, a) : EdgesNear(part, BoxAround(side))) {
        const std::int32_t j = Next(i);
        const PlanePoint& p = Plane(i);
        const PlanePoint& q = Plane(j);
        if (offCorners && IsCorner(ear, p) && IsCorner(ear, q)) continue;
        // Segments that properly cross have boxes that meet.
        const PlaneBox edge = EdgeBox(p, q);
        const auto crosses = [&](const PlanePoint& u, const PlanePoint& v) {
            return EdgeBox(u, v).Meets(edge) && ProperlyCross(u, v, p, q);
        };
        if (crosses(ear[0], ear[2])) return true;
        if (!offCorners) continue;
        if (fromCorner(i, j, b) && crosses(ear[1], ear[2])) return true;
        if (fromCorner(i, j, c) && crosses(ear[0], ear[1])) return true;
    }
    for (const std::int32_t i : offCorners ? NodesInEarOffCorners(part, a) : NodesInEar(part, a)) {
        if (EntersTriangle(ear, Plane(i), Plane(Next(i))) || EntersTriangle(ear, Plane(i), Plane(Prev(i)))) return true;
    }
    return false;
}

}  // namespace zan
