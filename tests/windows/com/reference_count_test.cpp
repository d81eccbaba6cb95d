// Reference counts balance over many lives of both classes and of the whole
// plug-in as the host lives with it: afterwards DllCanUnloadNow answers S_OK
// and the process holds no more heap memory than after the first lives.
// Each run happens in an apartment of its own thread, whose state goes with
// the run's last object.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "platform/com/bstr.hpp"
#include "tests/windows/com/com_surface.hpp"

namespace {

using zan::com::ComPtr;
using namespace zan::testing;

struct Memory {
    SIZE_T HeapBytes = 0;  // busy blocks of every heap of the process
    DWORD Heaps = 0;
    SIZE_T WorkingSet = 0;
};

Memory Measure() {
    Memory memory;
    HANDLE heaps[512];
    memory.Heaps = GetProcessHeaps(512, heaps);
    for (DWORD i = 0; i < memory.Heaps && i < 512; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) memory.HeapBytes += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        memory.WorkingSet = counters.WorkingSetSize;
    return memory;
}

// `life` run `warmUp` times, measured, then `count` times more, all in one
// apartment of a new thread; then the thread ends and the module is checked.
void Lives(const char* what, int warmUp, int count, const std::function<void()>& life) {
    Memory before;
    Memory after;
    const auto start = std::chrono::steady_clock::now();
    std::thread apartment([&] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        for (int i = 0; i < warmUp && !::testing::Test::HasFailure(); ++i) life();
        before = Measure();
        for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) life();
        after = Measure();
        CoUninitialize();
    });
    apartment.join();
    // Hubkit.dll keeps every undo stack made for the world it serves, for
    // inspection: the host's next world lets the last ones go.
    const SharedWorld next;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %d lives in %.1f s; heap %zu -> %zu bytes in %lu -> %lu heaps; working set %zu -> %zu KiB\n", what,
                warmUp + count, seconds, static_cast<std::size_t>(before.HeapBytes),
                static_cast<std::size_t>(after.HeapBytes), before.Heaps, after.Heaps,
                static_cast<std::size_t>(before.WorkingSet / 1024), static_cast<std::size_t>(after.WorkingSet / 1024));
    EXPECT_EQ(Zan().CanUnloadNow(), S_OK) << "objects of Zan.dll are still alive";
    EXPECT_EQ(after.Heaps, before.Heaps) << "private heaps left behind";
    // A leak of one 12-byte item a life would show as more than a megabyte.
    EXPECT_LT(after.HeapBytes, before.HeapBytes + 64 * 1024) << "heap memory grew";
}

TEST(ReferenceCounts, ListLivesBalance) {
    Lives("BiLinkList", 1000, 100000, [] {
        auto list = NewList();
        ASSERT_TRUE(list);
        for (LONG v = 1; v <= 3; ++v) list->Append(v);
        auto dispatch = list.As<IDispatch>();
        VARIANT count = LateGet(dispatch.Get(), L"Count");
        ASSERT_EQ(V_I4(&count), 3);
        list->SetCurrToFirst();
        list->DeleteCurr();
    });
}

// 10^4 lives: each makes the framework's two objects through the registry,
// which takes Wine about a millisecond.
TEST(ReferenceCounts, PluginLivesBalance) {
    Lives("clsPlugin", 500, 10000, [] {
        const SharedWorld world;
        auto plugin = NewPlugin();
        ASSERT_TRUE(plugin);
        zan::com::Bstr caption;
        plugin->get_Caption(caption.Put());
        plugin->put_MyPluginIndex(3);
        auto late = plugin.As<_clsPlugin>().As<IDispatch>();
        VARIANT type = LateGet(late.Get(), L"IPlug_PluginType");
        ASSERT_EQ(V_I4(&type), 2);
    });
}

// SetHost, the toolbar, a click that converts, its undo, and the release of
// everything the host held, each life over a world of its own. 10^3 lives:
// the toolbar's windows and the conversion's host calls take Wine some 8 ms.
TEST(ReferenceCounts, WholePluginLivesBalance) {
    Lives("plug-in life", 20, 1000, [] {
        SharedWorld world;
        auto plugin = NewPlugin();
        ASSERT_TRUE(plugin);
        IDispatch* host = NewList().As<IDispatch>().Detach();
        ASSERT_EQ(plugin->SetHost(&host), S_OK);
        host->Release();
        auto toolbar = ToolbarOf(plugin.Get());
        ASSERT_TRUE(toolbar);
        ClickToolbar(toolbar.Get());
        ASSERT_EQ(world.World->GroupsInWorld().size(), 1u);
        ASSERT_EQ(plugin->Undo(), S_OK);
        ASSERT_EQ(world.World->GroupsInWorld().size(), 0u);
    });
}

}  // namespace
