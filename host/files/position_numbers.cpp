#include "host/files/position_numbers.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace host {

namespace {

using Key = std::array<std::uint64_t, 3>;

std::uint64_t BitsOf(double value) {
    if (std::isnan(value)) value = std::copysign(std::numeric_limits<double>::quiet_NaN(), value);
    return std::bit_cast<std::uint64_t>(value);
}

Key KeyOf(const zan::VertexRecord& record) { return {BitsOf(record[0]), BitsOf(record[1]), BitsOf(record[2])}; }

// SplitMix64's finalizer on each word in turn: every bit of the key
// reaches the low bits the table is indexed by.
std::uint64_t HashOf(const Key& key) {
    std::uint64_t hash = 0;
    for (std::uint64_t word : key) {
        hash ^= word;
        hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9u;
        hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBu;
        hash ^= hash >> 31;
    }
    return hash;
}

// The hash's high half, kept in the slot: most slots of other keys are told
// apart by it without a look at their key, a cache miss in a large table.
std::uint32_t TagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// Word by word: std::array's == calls memcmp.
bool SameKey(const Key& a, const Key& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

std::pair<std::size_t, bool> PositionNumbers::Number(const zan::VertexRecord& record) {
    const Key key = KeyOf(record);
    const std::uint64_t hash = HashOf(key);
    Recent& recent = recent_[hash % kRecent];
    if (recent.Number != 0 && SameKey(recent.Bits, key)) return {recent.Number, false};
    if (2 * (keys_.size() + 1) > slots_.size()) Grow();
    Slot& slot = SlotFor(key, hash);
    const bool isNew = slot.Number == 0;
    if (isNew) {
        keys_.push_back(key);
        slot = {static_cast<std::uint32_t>(keys_.size()), TagOf(hash)};
    }
    recent = {key, slot.Number};
    return {slot.Number, isNew};
}

PositionNumbers::Slot& PositionNumbers::SlotFor(const Key& key, std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = TagOf(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.Number == 0 || (slot.Tag == tag && SameKey(keys_[slot.Number - 1], key))) return slot;
    }
}

// The keys differ from one another: each goes to the first free slot from its place.
void PositionNumbers::Grow() {
    slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t number = 1; number <= keys_.size(); ++number) {
        const std::uint64_t hash = HashOf(keys_[number - 1]);
        std::size_t at = hash & mask;
        while (slots_[at].Number != 0) at = (at + 1) & mask;
        slots_[at] = {static_cast<std::uint32_t>(number), TagOf(hash)};
    }
}

}  // namespace host
