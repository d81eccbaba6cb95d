/*
 * Sorts nodes into groups of equal key and chains the groups that share a part and a site, the
 * key's first two numbers. Set finds or makes the group for a node's key and moves the node there;
 * Leave takes it out. A group is made for its first member and dropped with its last, and a site
 * lasts as long as it has groups. The order by place is kept only for sites that List has been
 * asked for, and Set and Leave then keep it current.
 */
#include "conversion/corner_groups.hpp"

#include <algorithm>

namespace zan {

namespace {

constexpr std::int32_t kNoGroup = -1;

}  // namespace

std::size_t CornerGroups::GroupsByKey::Home(const Key& key) const {
    // The cast to 32 bits keeps a negative number from filling the upper half; the high bits are
    // folded down because the mask, for a power-of-two size, keeps only low ones.
    std::uint64_t h = 0;
    for (const std::int32_t k : key) h = (h ^ static_cast<std::uint32_t>(k)) * 0x9E3779B97F4A7C15u;
    h ^= h >> 32;
    return static_cast<std::size_t>(h) & (slots_.size() - 1);
}

std::int32_t CornerGroups::GroupsByKey::Find(const Key& key) const {
    if (slots_.empty()) return kNoGroup;
    for (std::size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[at];
        if (slot.group == kNoGroup || slot.key == key) return slot.group;
    }
}

// At most half full, so that a look-up soon meets its key or a free slot.
void CornerGroups::GroupsByKey::Insert(const Key& key, std::int32_t group) {
    // Sizes go 64, 128 and so on: with 64 slots the 33rd key makes 66 > 64 and doubles the table.
    // The key must not be in it yet, as no duplicate is looked for.
    if (2 * (count_ + 1) > slots_.size()) {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.group != kNoGroup) Insert(slot.key, slot.group);
    }
    std::size_t at = Home(key);
    while (slots_[at].group != kNoGroup) at = (at + 1) & (slots_.size() - 1);
    slots_[at] = {key, group};
    ++count_;
}

// Backward shift: the keys after the erased one that would not be found
// across the gap move into it.
void CornerGroups::GroupsByKey::Erase(const Key& key) {
    // The key must be present: the search passes over free slots and would not end otherwise.
    const std::size_t mask = slots_.size() - 1;
    std::size_t gap = Home(key);
    while (slots_[gap].group == kNoGroup || !(slots_[gap].key == key)) gap = (gap + 1) & mask;
    for (std::size_t at = (gap + 1) & mask; slots_[at].group != kNoGroup; at = (at + 1) & mask) {
        // With the gap at 5 and a key at 7, home 6 stays, since its search starts past the gap,
        // while home 4 moves to 5 and leaves the gap at 7.
        const std::size_t home = Home(slots_[at].key);
        // Whether `home` lies cyclically in (gap, at]: then it stays.
        const bool stays = gap <= at ? gap < home && home <= at : gap < home || home <= at;
        if (stays) continue;
        slots_[gap] = slots_[at];
        gap = at;
    }
    slots_[gap] = {};
    --count_;
}

void CornerGroups::Set(std::int32_t node, std::int32_t place, const Key& key) {
    const auto at = static_cast<std::size_t>(node);
    // Nodes come in growing order: room for many at once.
    if (at >= nodes_.size()) nodes_.resize(std::max(at + 1, 2 * nodes_.size()));
    const std::int32_t old = nodes_[at].group;
    if (old != kNoGroup && groups_[static_cast<std::size_t>(old)].key == key) return;
    const std::int32_t found = byKey_.Find(key);
    // The new group is found before the old one may empty, so that a node
    // that keeps its part and site, its corner changed, finds the site as
    // it was, in place order or not, and keeps its place in that order;
    // the site too where it stays.
    Site* sameSite = nullptr;
    if (old != kNoGroup) {
        const Group& o = groups_[static_cast<std::size_t>(old)];
        if (o.key[0] == key[0] && o.key[1] == key[1]) sameSite = o.site;
    }
    const std::int32_t group = found != kNoGroup ? found : MakeGroup(key, sameSite);
    // Taken only now, as MakeGroup may grow groups_ and move its elements.
    Group& g = groups_[static_cast<std::size_t>(group)];
    if (old != kNoGroup) {
        if (!sameSite) Unlist(node);
        Unlink(node);
    }
    // A node that stays at its site keeps its entry here, which Unlist later finds by the stored
    // place, so its place must not change with its corner.
    if (g.site->listed && !sameSite) byPlace_.insert({key[0], key[1], place, node});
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

void CornerGroups::Leave(std::int32_t node) {
    const auto at = static_cast<std::size_t>(node);
    if (at >= nodes_.size() || nodes_[at].group == kNoGroup) return;
    // Unlist goes first: it reads the site's flag, and Unlink may erase the site along with its
    // last group.
    Unlist(node);
    Unlink(node);
    nodes_[at] = {};
}

void CornerGroups::Unlist(std::int32_t node) {
    const Member& m = nodes_[static_cast<std::size_t>(node)];
    const Group& g = groups_[static_cast<std::size_t>(m.group)];
    if (g.site->listed) byPlace_.erase({g.key[0], g.key[1], m.place, node});
}

void CornerGroups::Unlink(std::int32_t node) {
    const Member& m = nodes_[static_cast<std::size_t>(node)];
    Group& g = groups_[static_cast<std::size_t>(m.group)];
    if (m.next != node) {
        nodes_[static_cast<std::size_t>(m.prev)].next = m.next;
        nodes_[static_cast<std::size_t>(m.next)].prev = m.prev;
        if (g.member == node) g.member = m.next;
        return;
    }
    DropGroup(m.group);
}

std::int32_t CornerGroups::FirstGroup(std::int32_t part, std::int32_t site) const {
    const auto found = sites_.find(SiteKey(part, site));
    return found != sites_.end() ? found->second.first : kNoGroup;
}

std::int32_t CornerGroups::GroupOf(std::int32_t node) const {
    const auto at = static_cast<std::size_t>(node);
    return at < nodes_.size() ? nodes_[at].group : kNoGroup;
}

// The flag is stored in the site, so it is lost when the site's last group goes, and a site that
// comes back has to be listed anew.
bool CornerGroups::List(std::int32_t part, std::int32_t site) {
    const auto found = sites_.find(SiteKey(part, site));
    if (found == sites_.end()) return false;
    if (found->second.listed) return true;
    found->second.listed = true;
    for (std::int32_t g = found->second.first; g != kNoGroup; g = NextGroup(g)) {
        const std::int32_t start = AnyMember(g);
        std::int32_t node = start;
        do {
            byPlace_.insert({part, site, nodes_[static_cast<std::size_t>(node)].place, node});
            node = NextMember(node);
        } while (node != start);
    }
    return true;
}

std::int32_t CornerGroups::MakeGroup(const Key& key, Site* site) {
    std::int32_t group;
    if (freeGroups_.empty()) {
        group = static_cast<std::int32_t>(groups_.size());
        groups_.emplace_back();
    } else {
        // A dropped group's number is given out again, so a number kept past the drop may name
        // another group.
        group = freeGroups_.back();
        freeGroups_.pop_back();
    }
    // Elements of an unordered map stay where they are as it grows.
    if (!site) site = &sites_[SiteKey(key[0], key[1])];
    groups_[static_cast<std::size_t>(group)] = {key, site, kNoGroup, kNoGroup, site->first};
    if (site->first != kNoGroup) groups_[static_cast<std::size_t>(site->first)].prevAtSite = group;
    site->first = group;
    byKey_.Insert(key, group);
    return group;
}

void CornerGroups::DropGroup(std::int32_t group) {
    Group& g = groups_[static_cast<std::size_t>(group)];
    if (g.nextAtSite != kNoGroup) groups_[static_cast<std::size_t>(g.nextAtSite)].prevAtSite = g.prevAtSite;
    if (g.prevAtSite != kNoGroup)
        groups_[static_cast<std::size_t>(g.prevAtSite)].nextAtSite = g.nextAtSite;
    else
        g.site->first = g.nextAtSite;
    // The site goes with its last group, so g.site must not be used below; g.key stays readable
    // because the entry remains in groups_.
    if (g.site->first == kNoGroup) sites_.erase(SiteKey(g.key[0], g.key[1]));
    byKey_.Erase(g.key);
    freeGroups_.push_back(group);
}

}  // namespace zan
