#include "conversion/corner_groups.hpp"

#include <algorithm>
#include <cstdint>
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

// Nodes come and go, change corner and part; each step leaves every group
// listed once at its part's site with exactly its nodes, and a site of a
// part with none unlisted.
TEST(CornerGroups, ListEachCornersNodesAtTheirPartsSite) {
    CornerGroups groups;
    const Key cornerA{0, 5, 1, 2};
    const Key cornerB{0, 5, 2, 1};
    const Key cornerC{0, 5, 3, 1};
    for (const std::int32_t node : {0, 3, 6}) groups.Set(node, cornerA);
    groups.Set(9, cornerB);
    groups.Set(12, cornerC);
    groups.Set(4, {0, 7, 5, 5});
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{0, 3, 6}, {9}, {12}}));
    EXPECT_EQ(GroupsAt(groups, 0, 7), (Groups{{4}}));

    // Set again with the same corner: nothing changes; with another, it moves.
    groups.Set(3, cornerA);
    groups.Set(6, cornerB);
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{0, 3}, {6, 9}, {12}}));
    // The middle group of the site's list empties; then the first and the last.
    groups.Leave(6);
    groups.Leave(9);
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{0, 3}, {12}}));
    groups.Leave(12);
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{0, 3}}));
    // A node moved to another part is listed there, not here.
    groups.Set(0, {1, 5, 1, 2});
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{3}}));
    EXPECT_EQ(GroupsAt(groups, 1, 5), (Groups{{0}}));
    groups.Leave(3);
    groups.Leave(3);  // a node in no group: nothing
    EXPECT_EQ(groups.FirstGroup(0, 5), -1);
    EXPECT_EQ(groups.GroupOf(3), -1);
    // The groups freed are taken again.
    for (const std::int32_t node : {20, 21}) groups.Set(node, cornerC);
    groups.Set(22, cornerA);
    EXPECT_EQ(GroupsAt(groups, 0, 5), (Groups{{20, 21}, {22}}));
    EXPECT_EQ(GroupsAt(groups, 0, 7), (Groups{{4}}));
    EXPECT_EQ(GroupsAt(groups, 1, 5), (Groups{{0}}));
}

}  // namespace
}  // namespace zan
