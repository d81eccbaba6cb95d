// The outline's places, the parts it is cut into and their nodes, and the
// order in which the places become tips (the words as in mdlMeshpatch.hpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "contract/host_services.hpp"
#include "conversion/exact_orient.hpp"
#include "conversion/point_index.hpp"
#include "conversion/running_area.hpp"

namespace zan {

// Whether two points are alike bit for bit, -0 and +0 told apart (a host may).
inline bool AlikeBitForBit(const Vector3& p, const Vector3& q) {
    return std::memcmp(p.data(), q.data(), sizeof p) == 0;
}

// No node, no place, no part.
inline constexpr std::int32_t kNone = -1;

// The outline handed in, by place.
struct OutlinePlaces {
    OutlinePlaces(std::span<const Vector3> points, std::span<const std::int32_t> numbers, std::int32_t axis);

    std::size_t Count() const { return numbers.size(); }
    const Vector3& Space(std::size_t place) const { return points[static_cast<std::size_t>(numbers[place] - 1)]; }

    std::span<const Vector3> points;
    std::span<const std::int32_t> numbers;
    std::vector<PlanePoint> plane;      // seen along the axis
    std::vector<std::uint8_t> indexed;  // whether the point index holds it
};

// The places fit for a tip, those below kSearchStart along the search axis,
// by that coordinate and then by place.
class PlaceOrder {
public:
    PlaceOrder(std::span<const PlanePoint> plane, std::int32_t axis);

    std::size_t Size() const { return byRank_.size(); }
    std::int32_t PlaceAt(std::size_t rank) const { return byRank_[rank]; }
    // The place's rank, or kNone when it is not fit for a tip.
    std::int32_t RankOf(std::size_t place) const { return rank_[place]; }
    double Coordinate(std::size_t place) const { return Along(plane_[place]); }
    double CoordinateAt(std::size_t rank) const { return coordinates_[rank]; }
    // The other coordinate in the plane, across the search axis.
    double AcrossAt(std::size_t rank) const { return across_[rank]; }
    double Along(const PlanePoint& p) const { return alongX_ ? p.x : p.y; }
    // Whether the place is ranked and no other place has its coordinate:
    // then none coincides with it.
    bool Alone(std::size_t place) const {
        const std::int32_t rank = rank_[place];
        if (rank == kNone) return false;
        const auto r = static_cast<std::size_t>(rank);
        return (r == 0 || coordinates_[r - 1] < coordinates_[r]) &&
               (r + 1 == coordinates_.size() || coordinates_[r] < coordinates_[r + 1]);
    }
    // The first rank whose place lies at x or beyond, or at x from `place` on.
    std::size_t FirstRankFrom(double x, std::int32_t place) const;
    // The ranks, first to one past the last, of the places within the box's
    // extent along the search axis: every place the box holds. For a box
    // that is not finite or reaches kSearchStart, a range wider than any.
    std::pair<std::size_t, std::size_t> Slab(const PlaneBox& box) const;
    // The same for the box of the edge between two places with finite
    // coordinates, found from their ranks where both are ranked: ranked
    // places' coordinates are not NaN, so the places within the extent are
    // the runs of both ends' coordinates and all between.
    std::pair<std::size_t, std::size_t> EdgeSlab(std::size_t from, std::size_t to) const {
        const std::int32_t a = rank_[from];
        const std::int32_t b = rank_[to];
        if (a == kNone || b == kNone) return Slab(EdgeBox(plane_[from], plane_[to]));
        return {RunFirst(static_cast<std::size_t>(std::min(a, b))), RunEnd(static_cast<std::size_t>(std::max(a, b)))};
    }

private:
    // The first rank, and one past the last, with the coordinate at `rank`:
    // a look at the next, then a few steps, then a search.
    std::size_t RunFirst(std::size_t rank) const {
        return rank == 0 || coordinates_[rank - 1] < coordinates_[rank] ? rank : TiedRunFirst(rank);
    }
    std::size_t RunEnd(std::size_t rank) const {
        return rank + 1 == coordinates_.size() || coordinates_[rank] < coordinates_[rank + 1] ? rank + 1
                                                                                              : TiedRunEnd(rank);
    }
    std::size_t TiedRunFirst(std::size_t rank) const;
    std::size_t TiedRunEnd(std::size_t rank) const;

    std::span<const PlanePoint> plane_;
    bool alongX_;
    std::vector<std::int32_t> byRank_;
    std::vector<double> coordinates_;  // by rank, for the searches to read in a row
    std::vector<double> across_;       // by rank, for the scans of a slab to read in a row
    std::vector<std::int32_t> rank_;
};

// A part of the outline: its ring of nodes, the keys (rank and node) of the
// nodes that could be its tips when it was made, in order, with a cursor at
// the first that may still be one, and its running area. The whole outline's
// keys are the place order itself (node p is at place p), kept nowhere else.
struct Part {
    std::int32_t id;
    std::int32_t entry;   // any node of it
    std::int32_t origin;  // the place its list order starts from
    std::int32_t count;
    bool tipsInPlaceOrder = false;
    std::vector<std::uint64_t> tips = {};
    std::size_t firstTip = 0;
    // By key, once its node is known to have left the part, one past a run
    // of such keys it starts, else 0: a node never comes back to a part, so
    // the searches for live keys pass each run once, not at every tip.
    std::vector<std::uint32_t> passed = {};
    RunningArea area = {};
    // Flat, its coordinates trusted, touching and crossing itself nowhere
    // seen along the axis: most checks of a cut cannot fire on it.
    bool simple = false;
};

// The nodes of every part: at first one part, node p at place p linked in
// place order.
class OutlineNodes {
public:
    explicit OutlineNodes(std::size_t places);

    std::size_t Count() const { return count_; }
    std::size_t Place(std::int32_t node) const { return static_cast<std::size_t>(At(node).place); }
    std::int32_t& Next(std::int32_t node) { return At(node).next; }
    std::int32_t& Prev(std::int32_t node) { return At(node).prev; }
    std::int32_t& PartOf(std::int32_t node) { return At(node).part; }
    std::int32_t Next(std::int32_t node) const { return At(node).next; }
    std::int32_t Prev(std::int32_t node) const { return At(node).prev; }
    std::int32_t PartOf(std::int32_t node) const { return At(node).part; }

    // The part's node at the place, or kNone: the first in the place's
    // chain, which then moves up to just after the chain's head. The nodes
    // it passes lie in other parts or none, and as parts only split, none of
    // them ever shares a part with it again: which node comes first for a
    // part stays the same. A place a split's diagonal ends at again and
    // again gathers nodes of parts set aside or done; the part worked on
    // finds its own at once, and nodes cut away leave the chain as passed.
    std::int32_t NodeAt(std::size_t place, std::int32_t part) {
        const Node& head = At(static_cast<std::int32_t>(place));
        if (head.part == part) return static_cast<std::int32_t>(place);
        return head.nextAtPlace == kNone ? kNone : NodeInChain(static_cast<std::int32_t>(place), part);
    }
    // Whether no part holds a node at the place any more.
    bool IsGone(std::size_t place);
    // A new node at the place of `node`, in `part`, unlinked.
    std::int32_t AddNode(std::int32_t node, std::int32_t part);

    // The position of a node in its part's list order.
    std::int64_t Position(std::int32_t node, const Part& part) const {
        const std::int64_t shift = static_cast<std::int64_t>(Place(node)) - part.origin;
        return shift < 0 ? shift + static_cast<std::int64_t>(places_) : shift;
    }
    // Sorts the part's nodes by position, each once.
    void SortByPosition(std::vector<std::int32_t>& nodes, const Part& part) const;
    // The part's nodes from its entry on, into `all`.
    void AllNodes(const Part& part, std::vector<std::int32_t>& all) const;
    // The part's node first in its list order.
    std::int32_t FirstNode(const Part& part) const;

    // The key a part's tips are ordered by, and whether a node can be a tip.
    std::uint64_t TipKey(std::int32_t node, const PlaceOrder& order) const {
        return static_cast<std::uint64_t>(order.RankOf(Place(node))) << 32 | static_cast<std::uint32_t>(node);
    }
    bool CanBeTip(std::int32_t node, const PlaceOrder& order) const { return order.RankOf(Place(node)) >= 0; }
    // The part's tip; raises a runtime error when it has none.
    std::int32_t Tip(Part& part, const PlaceOrder& order) const;

private:
    // One record a node, so that a step's look at a node reads one line.
    struct Node {
        std::int32_t place;
        std::int32_t prev;
        std::int32_t next;
        std::int32_t part;         // kNone once cut away
        std::int32_t nextAtPlace;  // the next node at the same place, or kNone
    };
    // The records lie in blocks that never move, so that adding nodes never
    // holds two copies of them all.
    static constexpr std::size_t kBlockBits = 10;
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
    Node& At(std::int32_t node) {
        const auto k = static_cast<std::size_t>(node);
        return blocks_[k >> kBlockBits][k & (kBlockSize - 1)];
    }
    const Node& At(std::int32_t node) const {
        const auto k = static_cast<std::size_t>(node);
        return blocks_[k >> kBlockBits][k & (kBlockSize - 1)];
    }
    void Append(const Node& node);
    // The node after `before` in its place's chain, those cut away, which no
    // search finds, unlinked on the way.
    std::int32_t NextInChain(std::int32_t before);
    // NodeAt past the chain's head.
    std::int32_t NodeInChain(std::int32_t head, std::int32_t part);

    std::size_t places_;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<Node[]>> blocks_;
};

}  // namespace zan
