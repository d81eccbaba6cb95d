// What lies near a step's tip: the part's nodes in a region and its edges
// that may meet a box, found through the point index, and the nodes of a site.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "conversion/split_check.hpp"
#include "conversion/tolerances.hpp"
#include "conversion/triangulation.hpp"

namespace zan {

namespace {

// Edges shorter than this, seen along the axis, give no side to a query:
// their normals would lose digits.
constexpr double kSmallestEdge = 1e-140;

}  // namespace

// Edges between indexed points are found through the index; the others,
// few, are kept in a list of their own.
bool Triangulation::IsIndexedEdge(std::int32_t from) const {
    return places_.indexed[nodes_.Place(from)] && places_.indexed[nodes_.Place(nodes_.Next(from))];
}

void Triangulation::Link(std::int32_t from, std::int32_t to) {
    Next(from) = to;
    Prev(to) = from;
    if (IsIndexedEdge(from)) {
        if (!edgeBoxesMade_) return;
        // Boxed when next asked for: most edges an ear adds are cut away
        // before any edge query.
        unboxedLinks_.push_back(from);
        // Edge boxes keep the edges cut away: once as many edges were linked
        // as the outline has points, they are made anew when next needed.
        if (++staleLinks_ >= static_cast<std::int64_t>(places_.Count())) edgeBoxesMade_ = false;
        return;
    }
    const auto node = static_cast<std::size_t>(from);
    if (inLongEdges_.size() <= node) inLongEdges_.resize(nodes_.Count(), 0);
    if (!inLongEdges_[node]) {
        inLongEdges_[node] = 1;
        longEdges_.push_back(from);
    }
}

// Once no part holds a node of its place, the place's point is found no more.
void Triangulation::LeaveOutOfIndexIfGone(std::int32_t node) {
    const std::size_t place = nodes_.Place(node);
    if (!places_.indexed[place] || !nodes_.IsGone(place)) return;
    index_.Remove(static_cast<std::int32_t>(place));
    // A site leaves the index of sites with its last place.
    if (touching_.sites && FirstPlaceLeft(place) == kNone) touching_.sites->Remove(touching_.siteOf[place]);
}

// The edge boxes hold every edge there is, and maybe some cut away: the
// edge from each node linked since they were made is the one linked last
// from it, or cut away with it.
void Triangulation::BoxEdges() {
    if (!edgeBoxesMade_) return MakeEdgeBoxes();
    for (const std::int32_t from : unboxedLinks_)
        if (nodes_.PartOf(from) != kNone && IsIndexedEdge(from)) GrowEdgeBoxes(from, nodes_.Next(from));
    unboxedLinks_.clear();
}

// The edge boxes from the edges there are.
void Triangulation::MakeEdgeBoxes() {
    edgeBoxesMade_ = true;
    staleLinks_ = 0;
    unboxedLinks_.clear();
    index_.ClearEdgeBoxes();
    if (touching_.sites) {
        touching_.sites->ClearEdgeBoxes();
        if (crowdedSite_.empty()) FindCrowdedSites();
    }
    for (std::size_t node = 0; node < nodes_.Count(); ++node) {
        const auto from = static_cast<std::int32_t>(node);
        if (nodes_.PartOf(from) != kNone && IsIndexedEdge(from)) GrowEdgeBoxes(from, nodes_.Next(from));
    }
}

// An edge between indexed points grows the box of its start's range and,
// where places share sites, those of both its ends' sites.
void Triangulation::GrowEdgeBoxes(std::int32_t from, std::int32_t to) {
    const PlaneBox box = EdgeBox(Plane(from), Plane(to));
    index_.GrowEdgeBox(static_cast<std::int32_t>(nodes_.Place(from)), box);
    if (!touching_.sites) return;
    // An edge to a crowded site from one that is not grows the crowded one's
    // box alone: else every edge box reaching a hub would meet every query
    // around it.
    const std::int32_t fromSite = touching_.siteOf[nodes_.Place(from)];
    const std::int32_t toSite = touching_.siteOf[nodes_.Place(to)];
    const bool fromCrowded = crowdedSite_[static_cast<std::size_t>(fromSite)] != 0;
    const bool toCrowded = crowdedSite_[static_cast<std::size_t>(toSite)] != 0;
    if (fromCrowded || !toCrowded) touching_.sites->GrowEdgeBox(fromSite, box);
    if (toCrowded || !fromCrowded) touching_.sites->GrowEdgeBox(toSite, box);
    if (fromCrowded != toCrowded) crowdedSite_[static_cast<std::size_t>(fromCrowded ? fromSite : toSite)] = kHub;
}

// Sites of many places, on a flat outline, where a site is a point seen
// along the axis; the outline's box, which holds every point.
void Triangulation::FindCrowdedSites() {
    crowdedSite_.assign(places_.Count(), 0);
    outlineBox_ = BoxAround(places_.plane);
    if (!flat_) return;
    std::vector<std::int32_t> count(places_.Count(), 0);
    for (const std::int32_t site : touching_.siteOf)
        if (++count[static_cast<std::size_t>(site)] == kCrowdedSite)
            crowdedSite_[static_cast<std::size_t>(site)] = kCrowded;
}

// The part's nodes that may lie in the region: all when its box is not finite.
void Triangulation::NodesNear(const Part& part, const PlaneRegion& region, Nodes& near) {
    if (!region.box.IsFinite()) return nodes_.AllNodes(part, near);
    found_.clear();
    index_.Collect(region, found_);
    found_.insert(found_.end(), unindexed_.begin(), unindexed_.end());
    near.clear();
    for (const std::int32_t place : found_)
        if (const std::int32_t node = nodes_.NodeAt(static_cast<std::size_t>(place), part.id); node != kNone)
            near.push_back(node);
}

// The start nodes of the part's edges that may meet the box, each once, in
// no set order.
Triangulation::Nodes& Triangulation::EdgesNear(const Part& part, const PlaneBox& box) {
    Nodes& edges = edgesNear_;
    if (!box.IsFinite()) {
        nodes_.AllNodes(part, edges);
        return edges;
    }
    BoxEdges();
    found_.clear();
    index_.CollectEdges(box, found_);
    edges.clear();
    for (const std::int32_t place : found_)
        if (const std::int32_t node = nodes_.NodeAt(static_cast<std::size_t>(place), part.id);
            node != kNone && IsIndexedEdge(node) && EdgeBox(Plane(node), Plane(Next(node))).Meets(box))
            edges.push_back(node);
    AppendLongEdges(part, edges);
    return edges;
}

void Triangulation::AppendLongEdges(const Part& part, Nodes& edges) {
    std::size_t kept = 0;
    for (const std::int32_t from : longEdges_) {
        if (nodes_.PartOf(from) == kNone || IsIndexedEdge(from)) {
            inLongEdges_[static_cast<std::size_t>(from)] = 0;
            continue;
        }
        longEdges_[kept++] = from;
        if (nodes_.PartOf(from) == part.id) edges.push_back(from);
    }
    longEdges_.resize(kept);
}

// Through the index of sites, which holds each edge at its ends' sites, or
// at its crowded end's alone: a corner's site is passed over at once, however
// many edges it has. An edge from a corner's point X that properly crosses a
// side of the ear crosses the side opposite X, into the open angle at X, so
// its other end lies strictly inside both sides through X: the sites in that
// wedge give the edges to X's site where it is a hub.
Triangulation::Nodes& Triangulation::EdgesNearOffCorners(const Part& part, std::int32_t a) {
    const std::array<std::int32_t, 3> ends{Prev(a), a, Next(a)};
    const std::array<PlanePoint, 3> corners{Plane(ends[0]), Plane(a), Plane(ends[2])};
    const PlaneBox box = BoxAround(corners);
    if (!touching_.sites) return EdgesNear(part, box);
    BoxEdges();
    found_.clear();
    touching_.sites->CollectEdges(box, found_);
    for (std::size_t k = 0; k < 3; ++k)
        if (crowdedSite_[static_cast<std::size_t>(touching_.siteOf[nodes_.Place(ends[k])])] == kHub)
            touching_.sites->Collect(WedgeRegion(corners, k), found_);
    Nodes& edges = edgesNear_;
    edges.clear();
    for (const std::int32_t site : found_) {
        if (IsCorner(corners, places_.plane[static_cast<std::size_t>(site)])) continue;
        AppendEdgesAt(NodesAtSite(static_cast<std::size_t>(site), part), edges);
    }
    AppendLongEdges(part, edges);
    return edges;
}

// The part's nodes at the places across the box's extent along the search
// axis, when they are few: the index's boxes of long edges, as on a spiky
// outline, meet far more. False, with none, where they are many.
bool Triangulation::NodesAcross(const Part& part, const PlaneBox& box, Nodes& across) {
    const auto [first, last] = order_.Slab(box);
    if (last - first > kSlabScan) return false;
    across.clear();
    for (std::size_t rank = first; rank < last; ++rank)
        if (const auto node = nodes_.NodeAt(static_cast<std::size_t>(order_.PlaceAt(rank)), part.id); node != kNone)
            across.push_back(node);
    return true;
}

// The start nodes of the part's edges that may meet a box whose extent along
// the search axis starts at the tip's coordinate: no node of the part lies
// before the tip, so each such edge has an end across that extent, where it
// starts or ends. Some may come twice. Through the index where the places
// across are many.
Triangulation::Nodes& Triangulation::EdgesFromTip(const Part& part, const PlaneBox& box) {
    if (!NodesAcross(part, box, across_)) return EdgesNear(part, box);
    edgesNear_.clear();
    AppendEdgesAt(across_, edgesNear_);
    return edgesNear_;
}

void Triangulation::AppendEdgesAt(const Nodes& nodes, Nodes& edges) {
    for (const std::int32_t node : nodes) {
        edges.push_back(node);
        edges.push_back(Prev(node));
    }
}

// The part's nodes at the site of `place`, its own too, in no set order.
const Triangulation::Nodes& Triangulation::NodesAtSite(std::size_t place, const Part& part) {
    atSite_.clear();
    for (std::int32_t at = FirstPlaceLeft(place); at != kNone; at = touching_.nextAtSite[static_cast<std::size_t>(at)])
        if (const std::int32_t node = nodes_.NodeAt(static_cast<std::size_t>(at), part.id); node != kNone)
            atSite_.push_back(node);
    return atSite_;
}

// Places that no part holds any more never come back, so each site keeps a
// cursor past those at its start.
std::int32_t Triangulation::FirstPlaceLeft(std::size_t place) {
    std::int32_t& first = firstLeft_[static_cast<std::size_t>(touching_.siteOf[place])];
    while (first != kNone && nodes_.IsGone(static_cast<std::size_t>(first)))
        first = touching_.nextAtSite[static_cast<std::size_t>(first)];
    return first;
}

// A region holding the closed triangle (b, a, c) seen along the axis: its
// box and, where its edges have length, the inner side of each edge's line
// or a rounding beyond it (of the distance from a corner within the box, a
// few units in the last place of its extent). Given a node `from` in the
// triangle, the inner side of the parallel to b-c through it too, the same way.
PlaneRegion Triangulation::TriangleRegion(std::int32_t a, std::int32_t from) {
    const std::array<PlanePoint, 3> corners{Plane(Prev(a)), Plane(a), Plane(Next(a))};
    PlaneRegion region{BoxAround(corners)};
    AddInnerSides(region, corners, {0, 1, 2});
    if (from != kNone && region.sideCount == 3)
        region.sides[region.sideCount++] = {Plane(from), region.sides[2].inward, region.sides[2].beyond};
    return region;
}

// The points of the outline's box inside both sides of the triangle through
// its corner k, or a rounding beyond them, the same way.
PlaneRegion Triangulation::WedgeRegion(const std::array<PlanePoint, 3>& corners, std::size_t k) const {
    PlaneRegion region{outlineBox_};
    AddInnerSides(region, corners, {k, (k + 2) % 3});
    return region;
}

// Side k runs from corner k to the next; none where one is too short.
void Triangulation::AddInnerSides(PlaneRegion& region, const std::array<PlanePoint, 3>& corners,
                                  std::initializer_list<std::size_t> which) {
    const int turn = Orient(corners[0], corners[1], corners[2]);
    const double extent = std::max(region.box.maxX - region.box.minX, region.box.maxY - region.box.minY);
    if (turn == 0 || !(extent > kSmallestEdge)) return;
    for (const std::size_t k : which) {
        const PlanePoint& u = corners[k];
        const PlanePoint& v = corners[(k + 1) % 3];
        const double length = SegmentLength(u, v);
        if (!(length > kSmallestEdge)) {
            region.sideCount = 0;
            return;
        }
        const PlanePoint inward{-turn * (v.y - u.y) / length, turn * (v.x - u.x) / length};
        region.sides[region.sideCount++] = {u, inward, kBoxSlack * extent};
    }
}

// The part's nodes that may lie in that region: those the tip test looked at
// when it looked at all its region holds, which holds the ear seen along the
// axis too (the disk holds the corners, the bound their hull).
const Triangulation::Nodes& Triangulation::NodesInTriangle(const Part& part, std::int32_t a, std::int32_t from) {
    if (nearIsWhole_) return near_;
    NodesNear(part, TriangleRegion(a, from), inTriangle_);
    return inTriangle_;
}

Triangulation::Nodes& Triangulation::NodesInEar(const Part& part, std::int32_t a, std::int32_t from) {
    const PlanePoint& b = Plane(Prev(a));
    const PlanePoint& c = Plane(Next(a));
    const int side = Orient(b, c, Plane(a));
    const auto inEar = [&](std::int32_t i) {
        return i != a && i != Prev(a) && i != Next(a) && InClosedTriangle(b, Plane(a), c, Plane(i)) &&
               (from == kNone || side * CrossSign(b, c, Plane(from), Plane(i)) > 0);
    };
    const std::array<PlanePoint, 3> corners{b, Plane(a), c};
    const bool fewAcross = part.simple && NodesAcross(part, BoxAround(corners), across_);
    inEar_.clear();
    if (from != kNone && areaTrusted_ && !fewAcross) {
        // Ranges whose every point lies no deeper than `from` stay shut: the
        // many nodes as deep, along b-c as on a comb's back, are not looked at.
        const auto open = [&](const PlaneBox& box) {
            return DeepestInBox(b, c, side, Plane(from), {box.minX, box.minY}, {box.maxX, box.maxY}) > 0;
        };
        const auto visit = [&](std::int32_t place) {
            const std::int32_t i = nodes_.NodeAt(static_cast<std::size_t>(place), part.id);
            if (i != kNone && inEar(i)) inEar_.push_back(i);
        };
        index_.VisitOpen(TriangleRegion(a, from), open, visit);
        for (const std::int32_t place : unindexed_) visit(place);
        return inEar_;
    }
    for (const std::int32_t i : fewAcross ? across_ : NodesInTriangle(part, a, from))
        if (inEar(i)) inEar_.push_back(i);
    return inEar_;
}

// Ranges open deepest first, then nearest a, and stay shut once the deepest
// found so far is deeper than all they may hold; of as deep a point as
// near, the first in list order.
std::int32_t Triangulation::DeepestInEar(const Part& part, std::int32_t a) {
    const std::int32_t b = Prev(a);
    const std::int32_t c = Next(a);
    const PlanePoint& pb = Plane(b);
    const PlanePoint& pc = Plane(c);
    const PlanePoint& pa = Plane(a);
    const int side = Orient(pb, pc, pa);
    std::int32_t best = kNone;
    // The depth of a box's deepest corner, roughly: it only orders the ranges.
    const bool deepAtMaxX = side * (pb.y - pc.y) > 0;
    const bool deepAtMaxY = side * (pc.x - pb.x) > 0;
    const auto key = [&](const PlaneBox& box) {
        const double x = deepAtMaxX ? box.maxX : box.minX;
        const double y = deepAtMaxY ? box.maxY : box.minY;
        const double deepest = side * ((pc.x - pb.x) * (y - pb.y) - (pc.y - pb.y) * (x - pb.x));
        const double dx = std::max({box.minX - pa.x, 0.0, pa.x - box.maxX});
        const double dy = std::max({box.minY - pa.y, 0.0, pa.y - box.maxY});
        return std::pair{-deepest, dx * dx + dy * dy};
    };
    const auto open = [&](const PlaneBox& box) {
        return best == kNone ||
               MayLieAsDeepInTip(pb, pc, pa, side, Plane(best), {box.minX, box.minY}, {box.maxX, box.maxY});
    };
    const auto visit = [&](std::int32_t place) {
        const std::int32_t i = nodes_.NodeAt(static_cast<std::size_t>(place), part.id);
        if (i == kNone || i == a || i == b || i == c) return;
        // Most points looked at lie no deeper than the deepest found: that
        // is asked before whether they lie in the ear at all.
        if (best != kNone && !IsDeeperInTip(pb, pc, pa, side, Plane(best), Plane(i)) &&
            (IsDeeperInTip(pb, pc, pa, side, Plane(i), Plane(best)) ||
             nodes_.Position(best, part) < nodes_.Position(i, part)))
            return;
        if (InClosedTriangle(pb, pa, pc, Plane(i))) best = i;
    };
    index_.VisitBest(TriangleRegion(a, kNone), key, open, visit);
    for (const std::int32_t place : unindexed_) visit(place);
    return best;
}

// Through the index of sites where places share them: a corner's site, however
// many nodes it holds, is passed over at once.
Triangulation::Nodes& Triangulation::NodesInEarOffCorners(const Part& part, std::int32_t a) {
    const std::array<PlanePoint, 3> ear{Plane(Prev(a)), Plane(a), Plane(Next(a))};
    const auto keep = [&](std::int32_t i) {
        const PlanePoint& p = Plane(i);
        return !IsCorner(ear, p) && InClosedTriangle(ear[0], ear[1], ear[2], p);
    };
    if (!touching_.sites) {
        std::erase_if(NodesInEar(part, a), [&](std::int32_t i) { return !keep(i); });
        return inEar_;
    }
    inEar_.clear();
    found_.clear();
    touching_.sites->Collect(TriangleRegion(a, kNone), found_);
    for (const std::int32_t site : found_) {
        if (IsCorner(ear, places_.plane[static_cast<std::size_t>(site)])) continue;
        for (const std::int32_t i : NodesAtSite(static_cast<std::size_t>(site), part))
            if (keep(i)) inEar_.push_back(i);
    }
    for (const std::int32_t place : unindexed_)
        if (const std::int32_t i = nodes_.NodeAt(static_cast<std::size_t>(place), part.id); i != kNone && keep(i))
            inEar_.push_back(i);
    return inEar_;
}

}  // namespace zan
