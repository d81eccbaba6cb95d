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

// Below the start bound coordinates are never NaN: the order is total, ties
// by place. Sorted with the coordinates beside the places, read once.
PlaceOrder::PlaceOrder(std::span<const PlanePoint> plane, std::int32_t axis) : plane_(plane), alongX_(axis != 1) {
    const std::size_t n = plane.size();
    struct Ranked {
        double coordinate;
        std::int32_t place;
    };
    std::vector<Ranked> ranked;
    for (std::size_t p = 0; p < n; ++p)
        if (const double x = Coordinate(p); x < kSearchStart) ranked.push_back({x, static_cast<std::int32_t>(p)});
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& p, const Ranked& q) {
        return p.coordinate < q.coordinate || (!(q.coordinate < p.coordinate) && p.place < q.place);
    });
    byRank_.reserve(ranked.size());
    coordinates_.reserve(ranked.size());
    for (const Ranked& r : ranked) {
        byRank_.push_back(r.place);
        coordinates_.push_back(r.coordinate);
    }
    rank_.assign(n, kNone);
    for (std::size_t r = 0; r < byRank_.size(); ++r)
        rank_[static_cast<std::size_t>(byRank_[r])] = static_cast<std::int32_t>(r);
}

std::size_t PlaceOrder::FirstRankFrom(double x, std::int32_t place) const {
    const auto first = std::lower_bound(coordinates_.begin(), coordinates_.end(), x);
    const auto last = std::upper_bound(first, coordinates_.end(), x);
    const auto begin = byRank_.begin() + (first - coordinates_.begin());
    const auto end = byRank_.begin() + (last - coordinates_.begin());
    return static_cast<std::size_t>(std::lower_bound(begin, end, place) - byRank_.begin());
}

std::pair<std::size_t, std::size_t> PlaceOrder::Slab(const PlaneBox& box) const {
    const double low = alongX_ ? box.minX : box.minY;
    const double high = alongX_ ? box.maxX : box.maxY;
    if (!box.IsFinite() || !(high < kSearchStart)) return {0, std::numeric_limits<std::size_t>::max()};
    const auto first = std::lower_bound(coordinates_.begin(), coordinates_.end(), low);
    const auto last = std::upper_bound(first, coordinates_.end(), high);
    return {static_cast<std::size_t>(first - coordinates_.begin()),
            static_cast<std::size_t>(last - coordinates_.begin())};
}

OutlineNodes::OutlineNodes(std::size_t places) : places_(places) {
    blocks_.reserve((places + places / 4) / kBlockSize + 1);
    for (std::size_t p = 0; p < places; ++p) {
        const auto node = static_cast<std::int32_t>(p);
        Append({node, static_cast<std::int32_t>((p + places - 1) % places), static_cast<std::int32_t>((p + 1) % places),
                0, kNone});
    }
}

void OutlineNodes::Append(const Node& node) {
    if (count_ == blocks_.size() * kBlockSize) blocks_.push_back(std::make_unique_for_overwrite<Node[]>(kBlockSize));
    At(static_cast<std::int32_t>(count_++)) = node;
}

bool OutlineNodes::IsGone(std::size_t place) const {
    for (auto node = static_cast<std::int32_t>(place); node != kNone; node = At(node).nextAtPlace)
        if (At(node).part != kNone) return false;
    return true;
}

std::int32_t OutlineNodes::AddNode(std::int32_t node, std::int32_t part) {
    const auto added = static_cast<std::int32_t>(count_);
    const auto place = static_cast<std::int32_t>(Place(node));
    Append({place, kNone, kNone, part, At(place).nextAtPlace});
    At(place).nextAtPlace = added;
    return added;
}

void OutlineNodes::SortByPosition(std::vector<std::int32_t>& nodes, const Part& part) const {
    std::sort(nodes.begin(), nodes.end(),
              [&](std::int32_t p, std::int32_t q) { return Position(p, part) < Position(q, part); });
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
}

void OutlineNodes::AllNodes(const Part& part, std::vector<std::int32_t>& all) const {
    all.clear();
    std::int32_t node = part.entry;
    do {
        all.push_back(node);
        node = Next(node);
    } while (node != part.entry);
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
    const auto coordinate = [&](std::uint64_t tip) { return order.CoordinateAt(static_cast<std::size_t>(tip >> 32)); };
    const double x = coordinate(least);
    // The first key from the origin's rank on, among those from `first`:
    // in the place order itself, the key at that rank.
    const std::size_t rank = order.FirstRankFrom(x, part.origin);
    const std::uint64_t from = static_cast<std::uint64_t>(rank) << 32;
    std::size_t low = part.tipsInPlaceOrder ? std::max(first, rank) : first;
    for (std::size_t high = part.tipsInPlaceOrder ? low : size; low < high;) {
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
