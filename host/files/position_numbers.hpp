// The distinct positions of a mesh numbered in the order first met.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "contract/host_services.hpp"

namespace host {

// Each distinct position's number from 1, in the order first met, where
// positions whose `v` lines read alike are one. Keyed on the coordinates'
// bits, which differ exactly when their shortest texts do, but for NaN, whose
// text keeps the sign alone. Open addressing over the numbers, each with a
// part of its key's hash, the keys in the order of their numbers: no
// allocation a position, and a table small enough for 10^6 positions met six
// times each. A mesh meets a position again soon after the first time (the
// next triangle, the reversed copy): a small table of the positions met
// lately answers those from the cache, where the big table would cost a miss
// or two each.
class PositionNumbers {
public:
    // The position's number, and whether it is met for the first time.
    std::pair<std::size_t, bool> Number(const zan::VertexRecord& record);
    std::size_t Count() const { return keys_.size(); }

private:
    using Key = std::array<std::uint64_t, 3>;
    struct Recent {
        Key Bits{};
        std::uint32_t Number = 0;  // 0: none
    };
    struct Slot {
        std::uint32_t Number = 0;  // 0: free
        std::uint32_t Tag = 0;     // of the key's hash
    };
    static constexpr std::size_t kRecent = 512;

    // The slot holding the number of `key`, or the free slot where it goes.
    Slot& SlotFor(const Key& key, std::uint64_t hash);
    void Grow();

    std::vector<Slot> slots_;
    std::vector<Key> keys_;                 // key of number k at k - 1
    std::array<Recent, kRecent> recent_{};  // by the key's hash: the last position met there
};

}  // namespace host
