// The nodes at shared sites grouped by their part, their site and the sites
// of the nodes before and after them. The nodes of a group have the same
// corner seen along the axis, so a check over a site's nodes that asks only
// about their corners asks once a group, however often the outline comes
// back to the site the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zan {

class CornerGroups {
public:
    // Part, site, the site before, the site after.
    using Key = std::array<std::int32_t, 4>;

    // Puts the node in the group of `key`, out of any other.
    void Set(std::int32_t node, const Key& key);
    // Takes the node out of its group, if in one.
    void Leave(std::int32_t node);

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
    };
    static std::uint64_t SiteKey(std::int32_t part, std::int32_t site) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(part)) << 32 | static_cast<std::uint32_t>(site);
    }
    std::int32_t MakeGroup(const Key& key);
    void DropGroup(std::int32_t group);

    std::vector<Group> groups_;
    std::vector<std::int32_t> freeGroups_;
    std::vector<Member> nodes_;
    std::unordered_map<Key, std::int32_t, KeyHash> byKey_;
    std::unordered_map<std::uint64_t, std::int32_t> firstAtSite_;
};

}  // namespace zan
