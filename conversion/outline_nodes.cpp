#include "conversion/outline_nodes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "conversion/tolerances.hpp"
#include "errors/error_record.hpp"

namespace zan {

namespace {

// Points with a coordinate beyond this, or not finite, stay out of the index
// and are looked at by every query: the squares of their distances overflow.
constexpr double kIndexedCoordinate = 1e150;

// Steps a search for the ends of a run of equal coordinates takes one by one.
constexpr std::size_t kRunSteps = 4;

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

namespace {

// A key whose unsigned order is the coordinates' order, for coordinates that
// are not NaN: -0 as +0, which compare equal, and a negative's bits turned,
// as a larger magnitude is the smaller. Equal keys are equal coordinates.
std::uint64_t OrderKey(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x + 0.0);
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    return bits & kSign ? ~bits : bits | kSign;
}

struct Keyed {
    std::uint64_t key;
    std::int32_t place;
};

bool ByKey(const Keyed& p, const Keyed& q) { return p.key < q.key; }

// A stable sort by key, a digit of kDigitBits a pass from the lowest, so
// that equal keys keep the order they came in. A digit every key shares
// needs no pass.
void SortByDigits(std::vector<Keyed>& keyed, std::vector<Keyed>& other) {
    constexpr unsigned kDigitBits = 11;
    constexpr std::size_t kDigits = (64 + kDigitBits - 1) / kDigitBits;
    constexpr std::uint64_t kMask = (std::uint64_t{1} << kDigitBits) - 1;
    std::array<std::array<std::uint32_t, kMask + 1>, kDigits> counts{};
    for (const Keyed& k : keyed)
        for (std::size_t d = 0; d < kDigits; ++d) ++counts[d][(k.key >> (kDigitBits * d)) & kMask];
    for (std::size_t d = 0; d < kDigits; ++d) {
        auto& count = counts[d];
        const unsigned shift = kDigitBits * static_cast<unsigned>(d);
        if (count[(keyed.front().key >> shift) & kMask] == keyed.size()) continue;
        std::uint32_t start = 0;
        for (std::uint32_t& c : count) start += std::exchange(c, start);
        for (const Keyed& k : keyed) other[count[(k.key >> shift) & kMask]++] = k;
        keyed.swap(other);
    }
}

// Around a smooth outline the keys come in a few runs, each rising or
// strictly falling: turned to rise, the runs merge in fewer passes than the
// digits take. Equal keys lie in one run in the order they came in, or in
// runs merged with the earlier first. False where the runs are too many.
bool SortByRuns(std::vector<Keyed>& keyed, std::vector<Keyed>& other) {
    constexpr std::size_t kMostRuns = 8;
    std::array<std::size_t, kMostRuns> ends{};
    std::array<bool, kMostRuns> falling{};
    std::size_t runs = 0;
    for (std::size_t start = 0; start < keyed.size(); start = ends[runs++]) {
        if (runs == kMostRuns) return false;
        std::size_t end = start + 1;
        falling[runs] = end < keyed.size() && keyed[end].key < keyed[start].key;
        while (end < keyed.size() &&
               (falling[runs] ? keyed[end].key < keyed[end - 1].key : !(keyed[end].key < keyed[end - 1].key)))
            ++end;
        ends[runs] = end;
    }
    const auto at = [](std::size_t k) { return static_cast<std::ptrdiff_t>(k); };
    for (std::size_t r = 0; r < runs; ++r)
        if (falling[r]) std::reverse(keyed.begin() + at(r == 0 ? 0 : ends[r - 1]), keyed.begin() + at(ends[r]));
    for (; runs > 1; keyed.swap(other)) {
        const auto bounds = ends;
        std::size_t merged = 0;
        for (std::size_t r = 0; r < runs; r += 2) {
            const std::size_t begin = r == 0 ? 0 : bounds[r - 1];
            const std::size_t end = r + 1 < runs ? bounds[r + 1] : bounds[r];
            std::merge(keyed.begin() + at(begin), keyed.begin() + at(bounds[r]), keyed.begin() + at(bounds[r]),
                       keyed.begin() + at(end), other.begin() + at(begin), ByKey);
            ends[merged++] = end;
        }
        runs = merged;
    }
    return true;
}

}  // namespace

// Below the start bound coordinates are never NaN: the order is total, ties
// by place, as a stable sort on the coordinate's key gives it with the
// places handed in in place order.
PlaceOrder::PlaceOrder(std::span<const PlanePoint> plane, std::int32_t axis) : plane_(plane), alongX_(axis != 1) {
    const std::size_t n = plane.size();
    std::vector<Keyed> keyed;
    keyed.reserve(n);
    for (std::size_t p = 0; p < n; ++p)
        if (const double x = Coordinate(p); x < kSearchStart)
            keyed.push_back({OrderKey(x), static_cast<std::int32_t>(p)});
    if (!keyed.empty()) {
        std::vector<Keyed> other(keyed.size());
        if (!SortByRuns(keyed, other)) SortByDigits(keyed, other);
    }
    byRank_.reserve(keyed.size());
    coordinates_.reserve(keyed.size());
    across_.reserve(keyed.size());
    rank_.assign(n, kNone);
    for (std::size_t r = 0; r < keyed.size(); ++r) {
        const auto place = static_cast<std::size_t>(keyed[r].place);
        byRank_.push_back(keyed[r].place);
        coordinates_.push_back(Coordinate(place));
        across_.push_back(alongX_ ? plane_[place].y : plane_[place].x);
        rank_[place] = static_cast<std::int32_t>(r);
    }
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

std::size_t PlaceOrder::TiedRunFirst(std::size_t rank) const {
    const double x = coordinates_[rank];
    for (std::size_t step = 0; step < kRunSteps; ++step, --rank)
        if (rank == 0 || coordinates_[rank - 1] < x) return rank;
    const auto begin = coordinates_.begin();
    return static_cast<std::size_t>(std::lower_bound(begin, begin + static_cast<std::ptrdiff_t>(rank), x) - begin);
}

std::size_t PlaceOrder::TiedRunEnd(std::size_t rank) const {
    const double x = coordinates_[rank];
    for (std::size_t step = 0; step < kRunSteps; ++step, ++rank)
        if (rank + 1 == coordinates_.size() || x < coordinates_[rank + 1]) return rank + 1;
    const auto begin = coordinates_.begin();
    return static_cast<std::size_t>(
        std::upper_bound(begin + static_cast<std::ptrdiff_t>(rank) + 1, coordinates_.end(), x) - begin);
}

OutlineNodes::OutlineNodes(std::size_t places) : places_(places), count_(places) {
    blocks_.reserve((places + places / 4) / kBlockSize + 1);
    for (std::size_t first = 0; first < places; first += kBlockSize) {
        Node* block = blocks_.emplace_back(std::make_unique_for_overwrite<Node[]>(kBlockSize)).get();
        for (std::size_t p = first; p < std::min(first + kBlockSize, places); ++p)
            block[p - first] = {static_cast<std::int32_t>(p), static_cast<std::int32_t>(p == 0 ? places - 1 : p - 1),
                                static_cast<std::int32_t>(p + 1 == places ? 0 : p + 1), 0, kNone};
    }
}

void OutlineNodes::Append(const Node& node) {
    if (count_ == blocks_.size() * kBlockSize) blocks_.push_back(std::make_unique_for_overwrite<Node[]>(kBlockSize));
    At(static_cast<std::int32_t>(count_++)) = node;
}

std::int32_t OutlineNodes::NextInChain(std::int32_t before) {
    std::int32_t& next = At(before).nextAtPlace;
    while (next != kNone && At(next).part == kNone) next = At(next).nextAtPlace;
    return next;
}

std::int32_t OutlineNodes::NodeInChain(std::int32_t head, std::int32_t part) {
    Node& first = At(head);
    Node* before = &first;
    for (std::int32_t node = first.nextAtPlace; node != kNone; node = before->nextAtPlace) {
        Node& at = At(node);
        if (at.part == kNone) {
            before->nextAtPlace = at.nextAtPlace;
        } else if (at.part != part) {
            before = &at;
        } else {
            if (before != &first) {
                before->nextAtPlace = at.nextAtPlace;
                at.nextAtPlace = first.nextAtPlace;
                first.nextAtPlace = node;
            }
            return node;
        }
    }
    return kNone;
}

bool OutlineNodes::IsGone(std::size_t place) {
    const auto head = static_cast<std::int32_t>(place);
    return At(head).part == kNone && NextInChain(head) == kNone;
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
    const auto isLive = [&](std::size_t k) { return PartOf(nodeOf(key(k))) == part.id; };
    // The first live key from `marked` on, by the marks.
    const auto passMarked = [&](std::size_t marked) {
        std::size_t k = marked;
        while (k < size) {
            if (!part.passed.empty() && part.passed[k] > k) {
                k = part.passed[k];
            } else if (!isLive(k)) {
                if (part.passed.empty()) part.passed.assign(size, 0);
                part.passed[k] = static_cast<std::uint32_t>(k + 1);
                ++k;
            } else {
                break;
            }
        }
        // Every key marked now leads straight to the live one.
        for (std::size_t step = marked; step < k;)
            step = std::exchange(part.passed[step], static_cast<std::uint32_t>(k));
        return k;
    };
    // A few cut keys are passed one by one, the rest by the marks.
    const auto live = [&](std::size_t from) {
        const std::size_t plain = std::min(size, from + kRunSteps);
        for (std::size_t k = from; k < plain; ++k)
            if (isLive(k)) return k;
        return passMarked(plain);
    };
    const std::size_t first = live(part.firstTip);
    part.firstTip = first;
    // Without a tip neither cut would shrink the outline.
    if (first == size) RaiseRuntimeError(rt::InvalidCall, "Track point coordinates are not finite numbers below 1e31");
    const std::uint64_t least = key(first);
    const auto coordinate = [&](std::uint64_t tip) { return order.CoordinateAt(static_cast<std::size_t>(tip >> 32)); };
    const double x = coordinate(least);
    // Keys come by rank: where the next, live or not, lies farther along,
    // no other live key shares the least coordinate.
    if (first + 1 == size || x < coordinate(key(first + 1))) return nodeOf(least);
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
