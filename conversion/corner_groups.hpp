// The nodes at shared sites grouped by their part, their site and the sites
// of the nodes before and after them. The nodes of a group have the same
// corner seen along the axis, so a check over a site's nodes that asks only
// about their corners asks once a group, however often the outline comes
// back to the site the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

namespace zan {

class CornerGroups {
public:
    // Part, site, the site before, the site after.
    using Key = std::array<std::int32_t, 4>;

    // Puts the node, at `place`, in the group of `key`, out of any other.
    void Set(std::int32_t node, std::int32_t place, const Key& key);
    // Takes the node out of its group, if in one.
    void Leave(std::int32_t node);

    // The part's nodes at the site in the order of their places from
    // `origin` on, round to those before it (a part holds one node a place,
    // so this is its list order from there), passed to `visit` until it
    // returns false: the first in list order is found without a look at
    // the others, however many the part holds there.
    template <class Visit>
    void VisitInPlaceOrder(std::int32_t part, std::int32_t site, std::int32_t origin, Visit&& visit) const {
        const auto from = byPlace_.lower_bound({part, site, origin, kNoNode});
        const auto start = byPlace_.lower_bound({part, site, 0, kNoNode});
        const auto end = byPlace_.lower_bound({part, site + 1, 0, kNoNode});
        for (auto at = from; at != end; ++at)
            if (!visit((*at)[3])) return;
        for (auto at = start; at != from; ++at)
            if (!visit((*at)[3])) return;
    }

    // The groups of the part at the site, from the first by NextGroup to -1.
    std::int32_t FirstGroup(std::int32_t part, std::int32_t site) const;
    std::int32_t NextGroup(std::int32_t group) const { return groups_[static_cast<std::size_t>(group)].nextAtSite; }
    std::int32_t GroupOf(std::int32_t node) const;
    // The group's nodes, a ring from AnyMember by NextMember.
    std::int32_t AnyMember(std::int32_t group) const { return groups_[static_cast<std::size_t>(group)].member; }
    std::int32_t NextMember(std::int32_t node) const { return nodes_[static_cast<std::size_t>(node)].next; }

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Group {
        Key key;
        std::int32_t member;
        std::int32_t prevAtSite;
        std::int32_t nextAtSite;
    };
    struct Member {
        std::int32_t group = -1;
        std::int32_t prev = -1;
        std::int32_t next = -1;
        std::int32_t place = -1;
    };
    static constexpr std::int32_t kNoNode = -1;
    static std::uint64_t SiteKey(std::int32_t part, std::int32_t site) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(part)) << 32 | static_cast<std::uint32_t>(site);
    }
    // Leave, the node kept in the place order or not.
    void Leave(std::int32_t node, bool unlist);
    std::int32_t MakeGroup(const Key& key);
    void DropGroup(std::int32_t group);

    std::vector<Group> groups_;
    std::vector<std::int32_t> freeGroups_;
    std::vector<Member> nodes_;
    std::unordered_map<Key, std::int32_t, KeyHash> byKey_;
    std::unordered_map<std::uint64_t, std::int32_t> firstAtSite_;
    // Part, site, place, node: every member, by part and site in place order.
    std::set<std::array<std::int32_t, 4>> byPlace_;
};

}  // namespace zan
