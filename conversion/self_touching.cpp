#include "conversion/self_touching.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_set>

#include "conversion/crossing_sweep.hpp"
#include "conversion/split_check.hpp"
#include "conversion/tolerances.hpp"

namespace zan {

namespace {

// Where at most this many places lie across an edge's box, each is tested
// exactly; beyond, the index finds those near the edge.
constexpr std::size_t kSlabPlaces = 32;
// After how many index queries, besides one an edge of this many, the ring is
// swept once for any meeting.
constexpr std::size_t kStripsBeforeSweep = 16;
constexpr std::size_t kEdgesAStripBeforeSweep = 16;

// Places are grouped by their coordinates' bits in one open-addressed table
// (-0 as +0, which compare equal), each group chained in place order from the
// first, which names the site. Only places that share their coordinate along
// the search axis with another, or have none in the place order, may coincide.
void FindCoincidentPlaces(const OutlinePlaces& places, const PlaceOrder& order, SelfTouching& found) {
    std::vector<std::int32_t> tied;
    for (std::size_t p = 0; p < places.Count(); ++p)
        if (!order.Alone(p)) tied.push_back(static_cast<std::int32_t>(p));
    if (tied.size() < 2) return;
    std::size_t size = 1;
    while (size < 2 * tied.size()) size *= 2;
    std::vector<std::int32_t> lastOfSite(size, kNone);
    for (const std::int32_t place : tied) {
        const auto p = static_cast<std::size_t>(place);
        const Vector3& v = places.Space(p);
        // NaN equals nothing: such points coincide with none.
        if (std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); })) continue;
        std::uint64_t h = 0;
        for (const double x : v) h = (h ^ std::bit_cast<std::uint64_t>(x + 0.0)) * 0x9e3779b97f4a7c15u;
        // Whole numbers leave the low bits of every product 0: the high bits
        // are mixed down, or all of a grid's points would share a slot.
        h = (h ^ (h >> 31)) * 0xbf58476d1ce4e5b9u;
        h ^= h >> 29;
        for (std::size_t slot = h & (size - 1);; slot = (slot + 1) & (size - 1)) {
            std::int32_t& last = lastOfSite[slot];
            if (last == kNone) {
                last = static_cast<std::int32_t>(p);
                break;
            }
            const auto previous = static_cast<std::size_t>(last);
            if (places.Space(previous) != v) continue;
            found.siteOf[p] = found.siteOf[previous];
            found.nextAtSite[previous] = static_cast<std::int32_t>(p);
            found.touching[p] = found.touching[previous] = 1;
            last = static_cast<std::int32_t>(p);
            break;
        }
    }
}

// Hands `visit` every place whose point may lie on the edge from place
// `from` to `to` (through an index of sites, each such site by one place):
// seen along the axis such a point lies in the segment's closed box and has
// no side of its line. Where few places lie across the box, those are all.
// On the line our distance to it is a few units in the last place of the
// segment's length, far within the strip's half width. The sides are exact
// unless both products of the cross product underflow, below
// kProductUnderflow each: then a point off the line may have none, but lies
// within 2 kProductUnderflow / length of it, within the half width too. An
// edge with an end out of the index may pass through any point; a point out
// of the index lies on no indexed edge, as the segment's coordinates lie
// between those of its ends.
// `strips` counts the edges that asked the index.
template <class Visit>
void VisitPlacesOnSegment(const OutlinePlaces& places, const PlaceOrder& order, PointIndex& index, std::size_t from,
                          std::size_t to, std::vector<std::int32_t>& near, std::size_t& strips, Visit&& visit) {
    if (!places.indexed[from] || !places.indexed[to]) {
        for (std::size_t p = 0; p < places.Count(); ++p) visit(p);
        return;
    }
    const PlanePoint& p = places.plane[from];
    const PlanePoint& q = places.plane[to];
    if (const auto [first, last] = order.EdgeSlab(from, to); last - first <= kSlabPlaces) {
        for (std::size_t rank = first; rank < last; ++rank) visit(static_cast<std::size_t>(order.PlaceAt(rank)));
        return;
    }
    PlaneRegion strip{EdgeBox(p, q)};
    if (const double length = SegmentLength(p, q); length > 0.0) {
        const PlanePoint normal{-(q.y - p.y) / length, (q.x - p.x) / length};
        const double halfWidth = kBoxSlack * length + 2 * kProductUnderflow / length;
        strip.sides[0] = {p, normal, halfWidth};
        strip.sides[1] = {p, {-normal.x, -normal.y}, halfWidth};
        strip.sideCount = 2;
    }
    // Its ends lie on it: a cell around one needs no look at the sides.
    strip.held = {p, q};
    strip.heldCount = 2;
    near.clear();
    ++strips;
    index.Collect(strip, near);
    for (const std::int32_t point : near) visit(static_cast<std::size_t>(point));
}

// Whether other places share the place's site and its point is the site's
// first, bit for bit.
bool SharesSiteAsItsFirst(const OutlinePlaces& places, const SelfTouching& found, std::size_t place) {
    if (!found.SharesSite(place)) return false;
    const Vector3& p = places.Space(place);
    const Vector3& first = places.Space(static_cast<std::size_t>(found.siteOf[place]));
    return AlikeBitForBit(p, first);
}

// Each edge asks for the points near it rather than each point for the edges
// whose boxes hold it, which on long thin spikes are many. An edge between
// two shared sites, both ends as their sites' first, is the segment of the
// first such edge: the points on it are marked already (the places of its
// ends' sites are touching anyway), so it is looked at once, where an outline
// that repeats a few points would have each edge scan them all.
//
// Where many edges need the index (long spikes), one sweep in O(n log n)
// tells instead whether the ring seen along the axis meets itself at all,
// with exact signs. Where it does not, no two places share a site (the
// coincident places found before are none) and no place lies on another
// edge in the plane, nor its neighbour's doubling back: so in space neither,
// as the test in space looks along the axis too. Where it does meet, the
// edges go on as before.
void FindPointsOnOtherEdges(const OutlinePlaces& places, const PlaceOrder& order, PointIndex& index,
                            SelfTouching& found) {
    const std::size_t n = places.Count();
    std::unordered_set<std::uint64_t> sitePairs;
    const auto seenBefore = [&](std::size_t from, std::size_t to) {
        if (!found.sites || !SharesSiteAsItsFirst(places, found, from) || !SharesSiteAsItsFirst(places, found, to))
            return false;
        const auto key = static_cast<std::uint64_t>(found.siteOf[from]) << 32 |
                         static_cast<std::uint32_t>(found.siteOf[to]);
        return !sitePairs.insert(key).second;
    };
    std::size_t strips = 0;
    bool swept = false;
    const auto meetsNowhere = [&] {
        swept = true;
        return !found.sites && std::all_of(places.indexed.begin(), places.indexed.end(), std::identity{}) &&
               IsSweptExactly(places.plane) && IsSimpleRing(places.plane);
    };
    std::vector<std::int32_t> near;
    for (std::size_t from = 0; from < n; ++from) {
        const std::size_t to = (from + 1) % n;
        if (!swept && strips >= kStripsBeforeSweep + n / kEdgesAStripBeforeSweep && meetsNowhere()) return;
        if (seenBefore(from, to)) continue;
        // The view along the axis is one of those the test in space looks
        // at: a point on the segment lies in its box there.
        const PlaneBox box = EdgeBox(places.plane[from], places.plane[to]);
        VisitPlacesOnSegment(places, order, index, from, to, near, strips, [&](std::size_t p) {
            auto& touching = found.touching[p];
            const PlanePoint& seen = places.plane[p];
            if (!touching && p != from && p != to && box.minX <= seen.x && seen.x <= box.maxX && box.minY <= seen.y &&
                seen.y <= box.maxY)
                touching = LiesOnSegmentInSpace(places.Space(p), places.Space(from), places.Space(to));
        });
    }
}

}  // namespace

bool SelfTouching::Anywhere() const { return std::any_of(touching.begin(), touching.end(), std::identity{}); }

SelfTouching NoSelfTouching(std::size_t n) {
    SelfTouching found;
    found.siteOf.resize(n);
    std::iota(found.siteOf.begin(), found.siteOf.end(), 0);
    found.nextAtSite.assign(n, kNone);
    found.touching.assign(n, 0);
    return found;
}

SelfTouching FindSelfTouching(const OutlinePlaces& places, const PlaceOrder& order, PointIndex& index) {
    const std::size_t n = places.Count();
    SelfTouching found = NoSelfTouching(n);
    FindCoincidentPlaces(places, order, found);
    if (std::any_of(found.nextAtSite.begin(), found.nextAtSite.end(), [](std::int32_t p) { return p != kNone; })) {
        std::vector<std::uint8_t> firstOfSite(n);
        for (std::size_t p = 0; p < n; ++p)
            firstOfSite[p] = places.indexed[p] && found.siteOf[p] == static_cast<std::int32_t>(p);
        found.sites.emplace(places.plane, firstOfSite);
    }
    // The places of a shared site touch already: the points looked at on
    // each edge need only be its sites.
    FindPointsOnOtherEdges(places, order, found.sites ? *found.sites : index, found);
    return found;
}

}  // namespace zan
