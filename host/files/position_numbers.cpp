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
std::size_t HashOf(const Key& key) {
    std::uint64_t hash = 0;
    for (std::uint64_t word : key) {
        hash ^= word;
        hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9u;
        hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBu;
        hash ^= hash >> 31;
    }
    return static_cast<std::size_t>(hash);
}

// Word by word: std::array's == calls memcmp.
bool SameKey(const Key& a, const Key& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

std::pair<std::size_t, bool> PositionNumbers::Number(const zan::VertexRecord& record) {
    const Key key = KeyOf(record);
    const std::size_t hash = HashOf(key);
    Recent& recent = recent_[hash % kRecent];
    if (recent.Number != 0 && SameKey(recent.Bits, key)) return {recent.Number, false};
    if (2 * (keys_.size() + 1) > slots_.size()) Grow();
    std::uint32_t& slot = SlotFor(key, hash);
    const bool isNew = slot == 0;
    if (isNew) {
        keys_.push_back(key);
        slot = static_cast<std::uint32_t>(keys_.size());
    }
    recent = {key, slot};
    return {slot, isNew};
}

std::uint32_t& PositionNumbers::SlotFor(const Key& key, std::size_t hash) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask)
        if (slots_[at] == 0 || SameKey(keys_[slots_[at] - 1], key)) return slots_[at];
}

void PositionNumbers::Grow() {
    slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), 0);
    for (std::size_t number = 1; number <= keys_.size(); ++number)
        SlotFor(keys_[number - 1], HashOf(keys_[number - 1])) = static_cast<std::uint32_t>(number);
}

}  // namespace host
