// The heap a long editor session holds: the button clicked and the click
// undone, round after round, as `meshpatch session` runs them:
//
//   session_memory [ROUNDS [POINTS]]    10^5 rounds on the dart by default;
//                                       POINTS > 4: a circle of that many points
//
// prints {"points": ..., "rounds": ..., "heap_after_1000_bytes": ..., "heap_at_end_bytes": ...,
// "growth_a_round_bytes": ...}: glibc's bytes in use after the first 1000 rounds and after all of
// them. Each click after an undo drops the step that could have been redone, and the host frees
// that step's group with its polygons and vertices.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "host/editor/host_application.hpp"
#include "tests/support/heap_in_use.hpp"
#include "tests/support/outlines.hpp"

int main(int argc, char** argv) {
    try {
        const long rounds = argc > 1 ? std::stol(argv[1]) : 100000;
        const int points = argc > 2 ? std::stoi(argv[2]) : 4;
        constexpr long kSettling = 1000;
        if (rounds < kSettling) throw std::invalid_argument("at least 1000 rounds");
        auto world = std::make_shared<host::World>();
        const auto outline = points > 4 ? zan::testing::ConvexOutline(points) : zan::testing::Dart();
        world->Select(host::kSelectionTrack, world->AddTrack("Loop", outline.points, true));
        host::HostApplication editor(world);
        std::size_t settled = 0;
        for (long round = 1; round <= rounds; ++round) {
            editor.Plugin().ClickButton();
            editor.Undo();
            if (round == kSettling) settled = zan::testing::HeapBytesInUse();
        }
        const std::size_t end = zan::testing::HeapBytesInUse();
        std::printf(
            "{\"points\": %zu, \"rounds\": %ld, \"heap_after_1000_bytes\": %zu, \"heap_at_end_bytes\": %zu, "
            "\"growth_a_round_bytes\": %.3f}\n",
            outline.points.size(), rounds, settled, end,
            (static_cast<double>(end) - static_cast<double>(settled)) / static_cast<double>(rounds - kSettling));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "session_memory: " << error.what() << '\n';
        return 1;
    }
}
