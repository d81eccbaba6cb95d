#include "conversion/corner_groups.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zan {
namespace {

using Key = CornerGroups::Key;

// The part's groups at the site, each as its nodes, sorted.
std::vector<std::vector<std::int32_t>> GroupsAt(const CornerGroups& groups, std::int32_t part, std::int32_t site) {
    std::vector<std::vector<std::int32_t>> found;
    for (std::int32_t g = groups.FirstGroup(part, site); g != -1; g = groups.NextGroup(g)) {
        std::vector<std::int32_t> members;
        const std::int32_t start = groups.AnyMember(g);
        std::int32_t node = start;
        do {
            EXPECT_EQ(groups.GroupOf(node), g) << "node " << node;
            members.push_back(node);
            node = groups.NextMember(node);
        } while (node != start);
        std::sort(members.begin(), members.end());
        found.push_back(members);
    }
    std::sort(found.begin(), found.end());
    return found;
}

using Groups = std::vector<std::vector<std::int32_t>>;
using Nodes = std::vector<std::int32_t>;

// A place for each node, in another order than the nodes'.
std::int32_t PlaceOf(std::int32_t node) { return node * 7 % 30; }

// The part's nodes at the site in place order from `origin` round.
Nodes InPlaceOrder(CornerGroups& groups, std::int32_t part, std::int32_t site, std::int32_t origin) {
    Nodes visited;
    groups.VisitInPlaceOrder(part, site, origin, [&](std::int32_t node) {
        visited.push_back(node);
        return true;
    });
    return visited;
}

// Nodes come and go, change corner and part; each step leaves every group
// listed once at its part's site with exactly its nodes, a site of a part
// with none unlisted, and the part's nodes at the site in place order from
// any origin round.
TEST(CornerGroups, ListEachCornersNodesAtTheirPartsSite) {
    CornerGroups groups;
    const Key cornerA{0, 5, 1, 2};
    const Key cornerB{0, 5, 2, 1};
    const Key cornerC{0, 5, 3, 1};
    for (const std::int32_t node : {0, 3, 6}) groups.Set(node, PlaceOf(node), cornerA);
    groups.Set(9, PlaceOf(9), cornerB);
    groups.Set(12, PlaceOf(12), cornerC);
    groups.Set(4, PlaceOf(4), {0, 7, 5, 5});
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{0, 3, 6}, {9}, {12}}));
    EXPECT_EQ(GroupsAt(groups, 0, 7), (Groups{{4}}));
    // Places 0, 21, 12, 3, 24: from 0, from between, from past the last.
    EXPECT_EQ(InPlaceOrder(groups, 0, 5, 0), (Nodes{0, 9, 6, 3, 12}));
    EXPECT_EQ(InPlaceOrder(groups, 0, 5, 13), (Nodes{3, 12, 0, 9, 6}));
    EXPECT_EQ(InPlaceOrder(groups, 0, 5, 25), (Nodes{0, 9, 6, 3, 12}));

    // Set again with the same corner: nothing changes; with another, it moves.
    groups.Set(3, PlaceOf(3), cornerA);
    groups.Set(6, PlaceOf(6), cornerB);
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{0, 3}, {6, 9}, {12}}));
    EXPECT_EQ(InPlaceOrder(groups, 0, 5, 12), (Nodes{6, 3, 12, 0, 9}));
    // The middle group of the site's list empties; then the first and the last.
    groups.Leave(6);
    groups.Leave(9);
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{0, 3}, {12}}));
    groups.Leave(12);
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{0, 3}}));
    // A node moved to another part is listed there, not here.
    groups.Set(0, PlaceOf(0), {1, 5, 1, 2});
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{3}}));
    EXPECT_EQ(GroupsAt(groups, 1, 5), (Groups{{0}}));
    EXPECT_EQ(InPlaceOrder(groups, 0, 5, 0), (Nodes{3}));
    EXPECT_EQ(InPlaceOrder(groups, 1, 5, 0), (Nodes{0}));
    EXPECT_EQ(InPlaceOrder(groups, 0, 7, 0), (Nodes{4}));
    groups.Leave(3);
    groups.Leave(3);  // a node in no group: nothing
    EXPECT_EQ(groups.FirstGroup(0, 5), -1);
    EXPECT_EQ(groups.GroupOf(3), -1);
    EXPECT_EQ(InPlaceOrder(groups, 0, 5, 0), Nodes{});
    // The groups freed are taken again.
    for (const std::int32_t node : {20, 21}) groups.Set(node, PlaceOf(node), cornerC);
    groups.Set(22, PlaceOf(22), cornerA);
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{20, 21}, {22}}));
    EXPECT_EQ(InPlaceOrder(groups, 0, 5, 10), (Nodes{20, 21, 22}));
    EXPECT_EQ(GroupsAt(groups, 0, 7), (Groups{{4}}));
    EXPECT_EQ(GroupsAt(groups, 1, 5), (Groups{{0}}));
}

// Thousands of nodes moved at random among a few parts, sites and corners,
// so that groups are made and dropped again and again: after each round the
// groups at each part's site are exactly the nodes of each corner there, and
// the site's nodes come in place order, as a plain map of every node says.
TEST(CornerGroups, FollowEveryMoveOfManyNodes) {
    constexpr std::int32_t kNodes = 3000;
    std::mt19937 random(5);
    const auto below = [&](std::int32_t n) { return std::uniform_int_distribution<std::int32_t>(0, n - 1)(random); };
    CornerGroups groups;
    std::map<std::int32_t, Key> keyOf;
    for (int round = 0; round < 20; ++round) {
        for (int step = 0; step < 2000; ++step) {
            const std::int32_t node = below(kNodes);
            if (below(4) == 0) {
                groups.Leave(node);
                keyOf.erase(node);
                continue;
            }
            const Key key{below(3), below(4), below(6), below(6)};
            groups.Set(node, PlaceOf(node), key);
            keyOf[node] = key;
        }
        std::map<std::pair<std::int32_t, std::int32_t>, std::map<Key, Nodes>> expected;
        for (const auto& [node, key] : keyOf) expected[{key[0], key[1]}][key].push_back(node);
        for (std::int32_t part = 0; part < 3; ++part)
            for (std::int32_t site = 0; site < 4; ++site) {
                Groups want;
                std::vector<std::pair<std::int32_t, std::int32_t>> byPlace;
                for (const auto& [key, nodes] : expected[{part, site}]) {
                    want.push_back(nodes);
                    for (const std::int32_t node : nodes) byPlace.push_back({PlaceOf(node), node});
                }
                std::sort(want.begin(), want.end());
                ASSERT_EQ(GroupsAt(groups, part, site), want) << "round " << round;
                std::sort(byPlace.begin(), byPlace.end());
                Nodes inOrder;
                for (const auto& entry : byPlace) inOrder.push_back(entry.second);
                ASSERT_EQ(InPlaceOrder(groups, part, site, 0), inOrder) << "round " << round;
            }
    }
}

}  // namespace
}  // namespace zan
