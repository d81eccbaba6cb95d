// A long editor session holds the heap level: each click after an undo drops
// the step that could have been redone, and the host frees its group with
// the group's polygons and vertices.
#include <gtest/gtest.h>

#include <memory>

#include "host/editor/host_application.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/heap_in_use.hpp"
#include "tests/support/outlines.hpp"

namespace {

TEST(SessionMemory, ClickAndUndoRoundsHoldTheHeapLevel) {
    if (zan::testing::HeapBytesInUse() == 0) GTEST_SKIP() << "this allocator does not tell its bytes in use";
    auto world = std::make_shared<host::World>();
    world->Select(host::kSelectionTrack, world->AddTrack("Dart", zan::testing::Dart().points, true));
    {
        host::HostApplication editor(world);
        const auto rounds = [&](int count) {
            for (int round = 0; round < count; ++round) {
                editor.Plugin().ClickButton();
                editor.Undo();
            }
        };
        rounds(200);  // the plug-in's and the world's arrays at their size
        const std::size_t settled = zan::testing::HeapBytesInUse();
        constexpr int kRounds = 2000;
        rounds(kRounds);
        const std::size_t end = zan::testing::HeapBytesInUse();
        // Kept, each round's group would take some 2.8 KB.
        EXPECT_LE(end, settled + 1024) << "the heap grew by " << (end - settled) / kRounds << " bytes a round";
        EXPECT_TRUE(world->GroupsInWorld().empty());
    }
    zan::ResetApartmentState();
}

}  // namespace
