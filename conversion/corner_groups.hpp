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

    // The part's nodes at the site in no set order, passed to `visit` until
    // it returns false.
    template <class Visit>
    void VisitAtSite(std::int32_t part, std::int32_t site, Visit&& visit) const {
        for (std::int32_t g = FirstGroup(part, site); g != -1; g = NextGroup(g)) {
            const std::int32_t start = AnyMember(g);
            std::int32_t node = start;
            do {
                if (!visit(node)) return;
                node = NextMember(node);
            } while (node != start);
        }
    }
    // The part's nodes at the site in the order of their places from
    // `origin` on, round to those before it (a part holds one node a place,
    // so this is its list order from there), passed to `visit` until it
    // returns false: the first in list order is found without a look at
    // the others, however many the part holds there. The part's site is
    // put in place order when first asked, and kept so from then on.
    template <class Visit>
    void VisitInPlaceOrder(std::int32_t part, std::int32_t site, std::int32_t origin, Visit&& visit) {
        if (!List(part, site)) return;
        const auto from = byPlace_.lower_bound({part, site, origin, kNoNode});
        const auto within = [&](const auto& at) {
            return at != byPlace_.end() && (*at)[0] == part && (*at)[1] == site;
        };
        for (auto at = from; within(at); ++at)
            if (!visit((*at)[3])) return;
        for (auto at = byPlace_.lower_bound({part, site, 0, kNoNode}); at != from; ++at)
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
    // The groups by key, in open addressing with linear probing, so that
    // a cut, which moves two nodes from corner to corner, reads a line or
    // two and allocates nothing.
    class GroupsByKey {
    public:
        // The key's group, or -1.
        std::int32_t Find(const Key& key) const;
        void Insert(const Key& key, std::int32_t group);
        void Erase(const Key& key);

    private:
        struct Slot {
            Key key;
            std::int32_t group = -1;
        };
        std::size_t Home(const Key& key) const;
        std::vector<Slot> slots_;
        std::size_t count_ = 0;
    };
    // A part's site: its first group, and whether it is kept in place
    // order. Groups point to their site, which stays while it has any.
    struct Site {
        std::int32_t first = -1;
        bool listed = false;
    };
    struct Group {
        Key key;
        Site* site;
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
    // Takes the node out of the place order, if its site is in it.
    void Unlist(std::int32_t node);
    // Takes the node out of its group's ring, dropping the group when it
    // empties.
    void Unlink(std::int32_t node);
    // Puts the part's site in place order; false when it holds no node.
    bool List(std::int32_t part, std::int32_t site);
    // A new group, empty, first in its site's list: `site` where known.
    std::int32_t MakeGroup(const Key& key, Site* site);
    void DropGroup(std::int32_t group);

    std::vector<Group> groups_;
    std::vector<std::int32_t> freeGroups_;
    std::vector<Member> nodes_;
    GroupsByKey byKey_;
    std::unordered_map<std::uint64_t, Site> sites_;
    // Part, site, place, node: the members of the sites put in place order.
    std::set<std::array<std::int32_t, 4>> byPlace_;
};

}  // namespace zan
