#include "conversion/outline_nodes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "conversion/tolerances.hpp"
#include "errors/error_record.hpp"

namespace zan {

namespace {

// Points with a coordinate beyond this, or not finite, stay out of the index
// and are looked at by every query: the squares of their distances overflow.
constexpr double kIndexedCoordinate = 1e150;

bool IsIndexable(const Vector3& p) {
    return std::all_of(p.begin(), p.end(), [](double x) { return std::fabs(x) <= kIndexedCoordinate; });
}

}  // namespace

OutlinePlaces::OutlinePlaces(std::span<const Vector3> points, std::span<const std::int32_t> numbers, std::int32_t axis)
    : points(points), numbers(numbers) {
    plane.reserve(numbers.size());
    indexed.reserve(numbers.size());
    for (std::size_t p = 0; p < numbers.size(); ++p) {
        plane.push_back(DropAxis(Space(p), axis));
        indexed.push_back(IsIndexable(Space(p)));
    }
}

// Below the start bound coordinates are never NaN: the order is total, ties by place.
PlaceOrder::PlaceOrder(std::span<const PlanePoint> plane, std::int32_t axis) : plane_(plane), alongX_(axis != 1) {
    const std::size_t n = plane.size();
    for (std::size_t p = 0; p < n; ++p)
        if (Coordinate(p) < kSearchStart) byRank_.push_back(static_cast<std::int32_t>(p));
    std::sort(byRank_.begin(), byRank_.end(), [&](std::int32_t p, std::int32_t q) {
        const double x = Coordinate(static_cast<std::size_t>(p));
        const double y = Coordinate(static_cast<std::size_t>(q));
        return x < y || (!(y < x) && p < q);
    });
    rank_.assign(n, kNone);
    for (std::size_t r = 0; r < byRank_.size(); ++r)
        rank_[static_cast<std::size_t>(byRank_[r])] = static_cast<std::int32_t>(r);
}

std::size_t PlaceOrder::FirstRankFrom(double x, std::int32_t place) const {
    const auto from = std::lower_bound(byRank_.begin(), byRank_.end(), place,
                                       [&](std::int32_t ranked, std::int32_t origin) {
                                           const double y = Coordinate(static_cast<std::size_t>(ranked));
                                           return y < x || (!(x < y) && ranked < origin);
                                       });
    return static_cast<std::size_t>(from - byRank_.begin());
}

std::pair<std::size_t, std::size_t> PlaceOrder::Slab(const PlaneBox& box) const {
    const double low = alongX_ ? box.minX : box.minY;
    const double high = alongX_ ? box.maxX : box.maxY;
    if (!box.IsFinite() || !(high < kSearchStart)) return {0, std::numeric_limits<std::size_t>::max()};
    const auto first = std::partition_point(byRank_.begin(), byRank_.end(), [&](std::int32_t place) {
        return Coordinate(static_cast<std::size_t>(place)) < low;
    });
    const auto last = std::partition_point(
        first, byRank_.end(), [&](std::int32_t place) { return Coordinate(static_cast<std::size_t>(place)) <= high; });
    return {static_cast<std::size_t>(first - byRank_.begin()), static_cast<std::size_t>(last - byRank_.begin())};
}

OutlineNodes::OutlineNodes(std::size_t places)
    : places_(places), placeOf_(places), prev_(places), next_(places), partOf_(places, 0), nextAtPlace_(places, kNone) {
    std::iota(placeOf_.begin(), placeOf_.end(), 0);
    for (std::size_t p = 0; p < places; ++p) {
        next_[p] = static_cast<std::int32_t>((p + 1) % places);
        prev_[p] = static_cast<std::int32_t>((p + places - 1) % places);
    }
}

std::int32_t OutlineNodes::NodeAt(std::size_t place, std::int32_t part) const {
    for (auto node = static_cast<std::int32_t>(place); node != kNone;
         node = nextAtPlace_[static_cast<std::size_t>(node)])
        if (partOf_[static_cast<std::size_t>(node)] == part) return node;
    return kNone;
}

bool OutlineNodes::IsGone(std::size_t place) const {
    for (auto node = static_cast<std::int32_t>(place); node != kNone;
         node = nextAtPlace_[static_cast<std::size_t>(node)])
        if (partOf_[static_cast<std::size_t>(node)] != kNone) return false;
    return true;
}

std::int32_t OutlineNodes::AddNode(std::int32_t node, std::int32_t part) {
    const auto added = static_cast<std::int32_t>(placeOf_.size());
    const std::size_t place = Place(node);
    // By a quarter at a time rather than doubling: each split adds two nodes,
    // and the arrays per node are most of the memory.
    if (placeOf_.size() == placeOf_.capacity()) {
        const std::size_t room = placeOf_.size() + placeOf_.size() / 4 + 2;
        for (auto* nodes : {&placeOf_, &prev_, &next_, &partOf_, &nextAtPlace_}) nodes->reserve(room);
    }
    placeOf_.push_back(static_cast<std::int32_t>(place));
    prev_.push_back(kNone);
    next_.push_back(kNone);
    partOf_.push_back(part);
    nextAtPlace_.push_back(nextAtPlace_[place]);
    nextAtPlace_[place] = added;
    return added;
}

void OutlineNodes::SortByPosition(std::vector<std::int32_t>& nodes, const Part& part) const {
    std::sort(nodes.begin(), nodes.end(),
              [&](std::int32_t p, std::int32_t q) { return Position(p, part) < Position(q, part); });
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
}

std::vector<std::int32_t> OutlineNodes::AllNodes(const Part& part) const {
    std::vector<std::int32_t> nodes;
    nodes.reserve(static_cast<std::size_t>(part.count));
    std::int32_t node = part.entry;
    do {
        nodes.push_back(node);
        node = Next(node);
    } while (node != part.entry);
    return nodes;
}

std::int32_t OutlineNodes::FirstNode(const Part& part) const {
    std::int32_t first = part.entry;
    for (std::int32_t node = Next(part.entry); node != part.entry; node = Next(node))
        if (Position(node, part) < Position(first, part)) first = node;
    return first;
}

// The first node in list order among those of the smallest coordinate: of
// the places with that coordinate, the first from the part's origin on.
// Keys of nodes cut or moved to another part are passed over.
std::int32_t OutlineNodes::Tip(Part& part, const PlaceOrder& order) const {
    const std::size_t size = part.tipsInPlaceOrder ? order.Size() : part.tips.size();
    const auto key = [&](std::size_t k) {
        if (!part.tipsInPlaceOrder) return part.tips[k];
        return static_cast<std::uint64_t>(k) << 32 | static_cast<std::uint32_t>(order.PlaceAt(k));
    };
    const auto nodeOf = [](std::uint64_t tip) { return static_cast<std::int32_t>(tip & 0xffffffffu); };
    const auto live = [&](std::size_t k) {
        while (k < size && PartOf(nodeOf(key(k))) != part.id) ++k;
        return k;
    };
    const std::size_t first = live(part.firstTip);
    part.firstTip = first;
    // Without a tip neither cut would shrink the outline.
    if (first == size) RaiseRuntimeError(rt::InvalidCall, "Track point coordinates are not finite numbers below 1e31");
    const std::uint64_t least = key(first);
    const auto coordinate = [&](std::uint64_t tip) {
        return order.Coordinate(static_cast<std::size_t>(order.PlaceAt(static_cast<std::size_t>(tip >> 32))));
    };
    const double x = coordinate(least);
    // The first key from the origin's rank on, among those from `first`.
    const std::uint64_t from = static_cast<std::uint64_t>(order.FirstRankFrom(x, part.origin)) << 32;
    std::size_t low = first;
    for (std::size_t high = size; low < high;) {
        const std::size_t middle = low + (high - low) / 2;
        if (key(middle) < from)
            low = middle + 1;
        else
            high = middle;
    }
    const std::size_t at = live(low);
    return nodeOf(at != size && !(x < coordinate(key(at))) ? key(at) : least);
}

}  // namespace zan
