#include "conversion/outline_nodes.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zan {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Coordinates along x (an outline seen along z) with ties, -0 beside +0, a
// NaN and coordinates from 1e31 on, which no tip may have.
const std::vector<PlanePoint> kPlane{{3, 0},   {1, 5},    {-0.0, 1}, {1, -2},        {kNaN, 0},
                                     {0.0, 7}, {1e31, 0}, {1, 9},    {kInfinity, 0}, {2, 2}};

std::vector<std::int32_t> Ranked(const PlaceOrder& order) {
    std::vector<std::int32_t> places;
    for (std::size_t rank = 0; rank < order.Size(); ++rank) places.push_back(order.PlaceAt(rank));
    return places;
}

TEST(PlaceOrder, RanksByCoordinateThenPlaceAndLeavesOutWhatCannotBeATip) {
    const PlaceOrder order(kPlane, 2);
    EXPECT_EQ(Ranked(order), (std::vector<std::int32_t>{2, 5, 1, 3, 7, 9, 0}));
    for (const std::size_t place : {4u, 6u, 8u}) EXPECT_EQ(order.RankOf(place), kNone) << "place " << place;
    for (std::size_t rank = 0; rank < order.Size(); ++rank) {
        EXPECT_EQ(order.RankOf(static_cast<std::size_t>(order.PlaceAt(rank))), static_cast<std::int32_t>(rank));
        EXPECT_EQ(order.CoordinateAt(rank), order.Coordinate(static_cast<std::size_t>(order.PlaceAt(rank))));
    }
    // Seen along y the search axis is x, the plane's second coordinate there:
    // the same points in another order, all fit for a tip.
    EXPECT_EQ(Ranked(PlaceOrder(kPlane, 1)), (std::vector<std::int32_t>{3, 0, 4, 6, 8, 2, 9, 1, 5, 7}));
}

// Coordinates seen along x, the other coordinate 0.
std::vector<PlanePoint> AlongX(const std::vector<double>& xs) {
    std::vector<PlanePoint> plane;
    for (const double x : xs) plane.push_back({x, 0});
    return plane;
}

// Coordinates drawn from a few values, each with either sign of zero, beside
// any bits but NaN's, from 1e31 on included.
std::vector<double> MixedCoordinates(std::size_t n) {
    std::mt19937_64 random(18);
    const std::vector<double> pool{0.0,       -0.0, 1.0, -1.0, 1e-300, -std::numeric_limits<double>::denorm_min(),
                                   -kInfinity};
    std::vector<double> xs;
    while (xs.size() < n) {
        const double x = random() % 3 == 0 ? pool[random() % pool.size()] : std::bit_cast<double>(random());
        if (!std::isnan(x)) xs.push_back(x);
    }
    return xs;
}

// Around a circle of n points from its right, or rising in teeth of `tooth`
// places, each to the same values.
std::vector<double> Sawtooth(std::size_t n, std::size_t tooth) {
    std::vector<double> xs;
    for (std::size_t k = 0; k < n; ++k)
        xs.push_back(tooth == 0 ? std::cos(6.283185307179586 * static_cast<double>(k) / static_cast<double>(n))
                                : static_cast<double>(k % tooth));
    return xs;
}

// The order is the one a stable sort by coordinate gives the places below
// 1e31, whatever the bits of their keys: -0 ranks as +0, negatives by
// magnitude, keys that differ in their lowest bits or not at all.
TEST(PlaceOrder, RanksAsAStableSortByCoordinate) {
    const double one = 1.0;
    struct Case {
        std::string name;
        std::vector<double> xs;
    };
    const std::vector<Case> cases{
        {"zeros of both signs in turn", {0.0, -0.0, 0.0, -0.0, -0.0, 0.0}},
        {"negatives by magnitude",
         {-1, -2, -0.5, -kInfinity, -std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min(),
          std::numeric_limits<double>::denorm_min(), 1, kNaN, 1e31}},
        {"keys that differ in the lowest bit", {one, std::nextafter(one, 2.0), std::nextafter(one, 0.0), one}},
        {"one coordinate everywhere", {7, 7, 7, 7, 7}},
        {"thousands of mixed coordinates", MixedCoordinates(3000)},
        {"around a circle, in a few runs", Sawtooth(1000, 0)},
        {"runs rising and falling with ties within and across them", {0, 1, 2, 3, 3, 2, 1, 0, 0, 5, 5, 4, -0.0, 3}},
        {"six runs of ties", Sawtooth(36, 6)},
        {"more runs than are merged", Sawtooth(60, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PlanePoint> plane = AlongX(c.xs);
        const PlaceOrder order(plane, 2);
        std::vector<std::int32_t> expected;
        for (std::size_t p = 0; p < c.xs.size(); ++p)
            if (c.xs[p] < 1e31) expected.push_back(static_cast<std::int32_t>(p));
        std::stable_sort(expected.begin(), expected.end(), [&](std::int32_t p, std::int32_t q) {
            return c.xs[static_cast<std::size_t>(p)] < c.xs[static_cast<std::size_t>(q)];
        });
        ASSERT_EQ(Ranked(order), expected);
        for (std::size_t rank = 0; rank < order.Size(); ++rank) {
            const auto place = static_cast<std::size_t>(order.PlaceAt(rank));
            EXPECT_EQ(order.RankOf(place), static_cast<std::int32_t>(rank));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(order.CoordinateAt(rank)), std::bit_cast<std::uint64_t>(c.xs[place]))
                << "the coordinate as handed in, its sign of zero too";
        }
    }
}

TEST(PlaceOrder, AloneOnlyWhereRankedAndNoOtherPlaceHasTheCoordinate) {
    const PlaceOrder order(kPlane, 2);
    std::vector<std::uint8_t> alone;
    for (std::size_t place = 0; place < kPlane.size(); ++place) alone.push_back(order.Alone(place));
    // 3 and 2 alone; the ties at 1, -0 beside +0, NaN, 1e31 and infinity not.
    EXPECT_EQ(alone, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

// Runs of equal coordinates longer than a few steps, -0 among +0, places
// alone between them: an edge's slab from its ends' ranks is the slab of
// its box.
TEST(PlaceOrder, EdgeSlabIsTheSlabOfTheEdgesBox) {
    const std::vector<PlanePoint> plane = AlongX(
        {0.0, 4, 0.0, 1, -0.0, 0.0, 4, 0.0, 2, 0.0, 4, 3, 0.0, 0.0, 4, 4, 4, 4, 1e31, 5, 4});
    const PlaceOrder order(plane, 2);
    for (std::size_t from = 0; from < plane.size(); ++from)
        for (std::size_t to = 0; to < plane.size(); ++to)
            EXPECT_EQ(order.EdgeSlab(from, to), order.Slab(EdgeBox(plane[from], plane[to])))
                << "from " << from << " to " << to;
}

TEST(PlaceOrder, FirstRankFromAPlaceWithinARunOfEqualCoordinates) {
    const PlaceOrder order(kPlane, 2);  // ranks: 2 5 | 1 3 7 | 9 | 0 by coordinates 0 0 | 1 1 1 | 2 | 3
    struct Case {
        double x;
        std::int32_t place;
        std::size_t rank;
    };
    for (const Case& c : {Case{0.0, 0, 0}, Case{-0.0, 3, 1}, Case{0.0, 6, 2}, Case{1, 0, 2}, Case{1, 1, 2},
                          Case{1, 2, 3}, Case{1, 3, 3}, Case{1, 4, 4}, Case{1, 7, 4}, Case{1, 8, 5}, Case{2, 9, 5},
                          Case{3, 0, 6}, Case{3, 1, 7}, Case{0.5, 0, 2}, Case{-1, 9, 0}, Case{4, 0, 7}})
        EXPECT_EQ(order.FirstRankFrom(c.x, c.place), c.rank) << "x " << c.x << " from place " << c.place;
}

TEST(PlaceOrder, SlabHoldsEveryPlaceWithinTheBoxAlongTheSearchAxis) {
    const PlaceOrder order(kPlane, 2);
    using Range = std::pair<std::size_t, std::size_t>;
    struct Case {
        PlaneBox box;
        Range ranks;
    };
    for (const Case& c : {Case{{1, -100, 1, 100}, {2, 5}}, Case{{0, 0, 0, 0}, {0, 2}}, Case{{0.5, 0, 1.5, 0}, {2, 5}},
                          Case{{1.5, 0, 1.75, 0}, {5, 5}}, Case{{-5, 0, 5, 0}, {0, 7}}, Case{{4, 0, 5, 0}, {7, 7}}})
        EXPECT_EQ(order.Slab(c.box), c.ranks) << "box " << c.box.minX << " to " << c.box.maxX;
    // A box that is not finite, or reaches the start bound, holds more places
    // than any outline has.
    for (const PlaneBox& wide : {PlaneBox{-kInfinity, 0, 0, 0}, PlaneBox{0, 0, 1e31, 0}, PlaneBox{0, 0, 1, kNaN}}) {
        const auto [first, last] = order.Slab(wide);
        EXPECT_GT(last - first, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
    }
}

// More places than one block of nodes holds, so that nodes added by splits
// lie in blocks of their own.
TEST(OutlineNodes, NodesAddedAtAPlaceAreFoundByPartAcrossBlocks) {
    constexpr std::size_t kPlaces = 2500;
    OutlineNodes nodes(kPlaces);
    ASSERT_EQ(nodes.Count(), kPlaces);
    for (const std::int32_t node : {0, 1, 1023, 1024, 2499}) {
        EXPECT_EQ(nodes.Place(node), static_cast<std::size_t>(node));
        EXPECT_EQ(nodes.Next(node), static_cast<std::int32_t>((node + 1) % kPlaces));
        EXPECT_EQ(nodes.Prev(node), static_cast<std::int32_t>((node + kPlaces - 1) % kPlaces));
        EXPECT_EQ(nodes.NodeAt(static_cast<std::size_t>(node), 0), node);
    }
    // Two new nodes at each of a few places, in parts 1 and 2, till past the next block.
    std::vector<std::int32_t> added;
    for (int round = 0; round < 400; ++round)
        for (const std::int32_t place : {7, 1024, 2499})
            added.push_back(nodes.AddNode(place, 1 + static_cast<std::int32_t>(added.size() % 2)));
    ASSERT_EQ(nodes.Count(), kPlaces + added.size());
    for (std::size_t k = 0; k < added.size(); ++k) {
        EXPECT_EQ(added[k], static_cast<std::int32_t>(kPlaces + k));
        EXPECT_EQ(nodes.PartOf(added[k]), 1 + static_cast<std::int32_t>(k % 2));
    }
    for (const std::size_t place : {7u, 1024u, 2499u}) {
        EXPECT_EQ(nodes.Place(nodes.NodeAt(place, 1)), place);
        EXPECT_EQ(nodes.Place(nodes.NodeAt(place, 2)), place);
        EXPECT_EQ(nodes.NodeAt(place, 3), kNone);
    }
    EXPECT_EQ(nodes.NodeAt(8, 1), kNone);

    // A place is gone once every node at it is cut away.
    for (std::int32_t node = 0; node < static_cast<std::int32_t>(nodes.Count()); ++node)
        if (nodes.Place(node) == 1024) nodes.PartOf(node) = kNone;
    EXPECT_TRUE(nodes.IsGone(1024));
    EXPECT_FALSE(nodes.IsGone(7));
    nodes.PartOf(7) = kNone;
    EXPECT_FALSE(nodes.IsGone(7)) << "its added nodes are still in parts";
}

// Nodes at one place in parts that split again and again, some cut away:
// the node found for a part is always the first of that part in the order
// the nodes were added (the place's own first, then the newest), however
// often earlier searches moved the found ones up or left cut ones out.
TEST(OutlineNodes, NodeAtAPlaceIsThePartsFirstWhateverTheSearchesBefore) {
    OutlineNodes nodes(3);
    constexpr std::size_t kPlace = 1;
    std::vector<std::int32_t> chain{static_cast<std::int32_t>(kPlace)};
    // Parts 1 to 3 hold three nodes each, added in turn, so that each part's
    // nodes lie apart in the chain.
    for (int round = 0; round < 3; ++round)
        for (const std::int32_t part : {1, 2, 3}) chain.insert(chain.begin() + 1, nodes.AddNode(1, part));
    const auto firstOf = [&](std::int32_t part) {
        const auto at = std::find_if(chain.begin(), chain.end(),
                                     [&](std::int32_t n) { return nodes.PartOf(n) == part; });
        return at == chain.end() ? kNone : *at;
    };
    const auto expectAll = [&](const char* step) {
        for (const std::int32_t part : {3, 0, 1, 5, 2, 4, 1, 3, 6, 0, 2})
            EXPECT_EQ(nodes.NodeAt(kPlace, part), firstOf(part)) << step << ", part " << part;
        EXPECT_EQ(nodes.IsGone(kPlace),
                  std::all_of(chain.begin(), chain.end(), [&](std::int32_t n) { return nodes.PartOf(n) == kNone; }))
            << step;
    };
    expectAll("as added");
    // The chain: the place's own node, then parts 3, 2, 1 three times over.
    // Parts split: some of a part's nodes go to a new part.
    nodes.PartOf(chain[9]) = 4;  // part 1's last
    nodes.PartOf(chain[1]) = 5;  // part 3's first two
    nodes.PartOf(chain[4]) = 5;
    expectAll("split");
    nodes.PartOf(chain[2]) = kNone;  // part 2's first, cut
    nodes.PartOf(chain[6]) = 6;      // part 1's second, split off again
    nodes.PartOf(kPlace) = kNone;
    expectAll("some cut");
    for (const std::int32_t node : chain)
        if (nodes.PartOf(node) != 3) nodes.PartOf(node) = kNone;
    expectAll("one part left");
    for (const std::int32_t node : chain) nodes.PartOf(node) = kNone;
    expectAll("all cut");
}

// One part asked for its tip again and again while its nodes are cut in a
// shuffled order, among long runs of equal coordinates, from origins that
// move: each time the first node from the origin on of the least coordinate
// left, as a plain look at every node finds it.
TEST(OutlineNodes, TipStaysTheFirstOfTheLeastAsNodesAreCutAway) {
    constexpr std::int32_t kPlaces = 200;
    std::vector<PlanePoint> plane;
    for (std::int32_t p = 0; p < kPlaces; ++p) plane.push_back({static_cast<double>((p * 7) % 5), 0});
    const PlaceOrder order(plane, 2);
    std::vector<std::int32_t> cuts(kPlaces);
    std::iota(cuts.begin(), cuts.end(), 0);
    std::shuffle(cuts.begin(), cuts.end(), std::mt19937(7));
    for (const bool inPlaceOrder : {true, false}) {
        OutlineNodes nodes(plane.size());
        Part part{0, 0, 0, kPlaces, inPlaceOrder};
        if (!inPlaceOrder)
            for (std::size_t rank = 0; rank < order.Size(); ++rank)
                part.tips.push_back(nodes.TipKey(order.PlaceAt(rank), order));
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            nodes.PartOf(cuts[k]) = kNone;
            part.origin = static_cast<std::int32_t>((k * 37) % kPlaces);
            std::int32_t expected = kNone;
            for (std::int32_t shift = 0; shift < kPlaces; ++shift) {
                const std::int32_t p = (part.origin + shift) % kPlaces;
                if (nodes.PartOf(p) == 0 && (expected == kNone || plane[p].x < plane[expected].x)) expected = p;
            }
            ASSERT_EQ(nodes.Tip(part, order), expected)
                << (inPlaceOrder ? "the whole outline" : "a part's own keys") << ", after " << k + 1 << " cuts";
        }
    }
}

// The tip is the first node from the part's origin on among those of the
// least coordinate, passing over nodes cut away.
TEST(OutlineNodes, TipIsTheFirstFromTheOriginOfTheLeastCoordinate) {
    const std::vector<PlanePoint> plane{{2, 0}, {0, 1}, {5, 0}, {0, 2}, {0, 3}, {1, 0}};
    const PlaceOrder order(plane, 2);
    OutlineNodes nodes(plane.size());
    struct Case {
        std::int32_t origin;
        std::vector<std::int32_t> cut;
        std::int32_t tip;
    };
    for (const Case& c : {Case{0, {}, 1}, Case{2, {}, 3}, Case{4, {}, 4}, Case{5, {}, 1}, Case{2, {3}, 4},
                          Case{0, {1, 3, 4}, 5}, Case{3, {1}, 3}}) {
        for (std::int32_t node = 0; node < 6; ++node) nodes.PartOf(node) = 0;
        for (const std::int32_t node : c.cut) nodes.PartOf(node) = kNone;
        Part inPlaceOrder{0, 0, c.origin, 6, true};
        EXPECT_EQ(nodes.Tip(inPlaceOrder, order), c.tip) << "origin " << c.origin << ", the whole outline";
        Part byKeys{0, 0, c.origin, 6};
        for (std::size_t rank = 0; rank < order.Size(); ++rank)
            byKeys.tips.push_back(nodes.TipKey(order.PlaceAt(rank), order));
        EXPECT_EQ(nodes.Tip(byKeys, order), c.tip) << "origin " << c.origin << ", a part's own keys";
    }
}

}  // namespace
}  // namespace zan
