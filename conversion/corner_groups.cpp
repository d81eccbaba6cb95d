#include "conversion/corner_groups.hpp"

namespace zan {

namespace {

constexpr std::int32_t kNoGroup = -1;

}  // namespace

std::size_t CornerGroups::KeyHash::operator()(const Key& key) const {
    std::uint64_t h = 0;
    for (const std::int32_t k : key) h = (h ^ static_cast<std::uint32_t>(k)) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void CornerGroups::Set(std::int32_t node, std::int32_t place, const Key& key) {
    const auto at = static_cast<std::size_t>(node);
    if (at >= nodes_.size()) nodes_.resize(at + 1);
    // A node that keeps its part and site, its corner changed, keeps its
    // place in the order too.
    bool listed = false;
    if (nodes_[at].group != kNoGroup) {
        const Key& old = groups_[static_cast<std::size_t>(nodes_[at].group)].key;
        if (old == key) return;
        listed = old[0] == key[0] && old[1] == key[1];
        Leave(node, !listed);
    }
    if (!listed) byPlace_.insert({key[0], key[1], place, node});
    const auto found = byKey_.find(key);
    const std::int32_t group = found != byKey_.end() ? found->second : MakeGroup(key);
    Group& g = groups_[static_cast<std::size_t>(group)];
    Member& m = nodes_[at];
    m.group = group;
    m.place = place;
    if (g.member == kNoGroup) {
        g.member = m.prev = m.next = node;
        return;
    }
    m.next = g.member;
    m.prev = nodes_[static_cast<std::size_t>(g.member)].prev;
    nodes_[static_cast<std::size_t>(m.prev)].next = node;
    nodes_[static_cast<std::size_t>(m.next)].prev = node;
}

void CornerGroups::Leave(std::int32_t node) { Leave(node, true); }

void CornerGroups::Leave(std::int32_t node, bool unlist) {
    const auto at = static_cast<std::size_t>(node);
    if (at >= nodes_.size() || nodes_[at].group == kNoGroup) return;
    Member& m = nodes_[at];
    Group& g = groups_[static_cast<std::size_t>(m.group)];
    if (unlist) byPlace_.erase({g.key[0], g.key[1], m.place, node});
    if (m.next == node) {
        DropGroup(m.group);
    } else {
        nodes_[static_cast<std::size_t>(m.prev)].next = m.next;
        nodes_[static_cast<std::size_t>(m.next)].prev = m.prev;
        if (g.member == node) g.member = m.next;
    }
    m = {};
}

std::int32_t CornerGroups::FirstGroup(std::int32_t part, std::int32_t site) const {
    const auto found = firstAtSite_.find(SiteKey(part, site));
    return found != firstAtSite_.end() ? found->second : kNoGroup;
}

std::int32_t CornerGroups::GroupOf(std::int32_t node) const {
    const auto at = static_cast<std::size_t>(node);
    return at < nodes_.size() ? nodes_[at].group : kNoGroup;
}

// A new group goes first in its site's list.
std::int32_t CornerGroups::MakeGroup(const Key& key) {
    std::int32_t group;
    if (freeGroups_.empty()) {
        group = static_cast<std::int32_t>(groups_.size());
        groups_.emplace_back();
    } else {
        group = freeGroups_.back();
        freeGroups_.pop_back();
    }
    const auto [first, added] = firstAtSite_.try_emplace(SiteKey(key[0], key[1]), group);
    const std::int32_t next = added ? kNoGroup : first->second;
    if (!added) {
        groups_[static_cast<std::size_t>(next)].prevAtSite = group;
        first->second = group;
    }
    groups_[static_cast<std::size_t>(group)] = {key, kNoGroup, kNoGroup, next};
    byKey_.emplace(key, group);
    return group;
}

void CornerGroups::DropGroup(std::int32_t group) {
    const Group& g = groups_[static_cast<std::size_t>(group)];
    if (g.nextAtSite != kNoGroup) groups_[static_cast<std::size_t>(g.nextAtSite)].prevAtSite = g.prevAtSite;
    if (g.prevAtSite != kNoGroup)
        groups_[static_cast<std::size_t>(g.prevAtSite)].nextAtSite = g.nextAtSite;
    else if (g.nextAtSite != kNoGroup)
        firstAtSite_[SiteKey(g.key[0], g.key[1])] = g.nextAtSite;
    else
        firstAtSite_.erase(SiteKey(g.key[0], g.key[1]));
    byKey_.erase(g.key);
    freeGroups_.push_back(group);
}

}  // namespace zan
