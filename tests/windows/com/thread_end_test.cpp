// Zan.dll as an editor hosts it: the plug-in made
// with CoCreateInstance on threads of every kind a host uses, SetHost, the
// toolbar, a click that converts, undo, redo, the release of everything and
// CoUninitialize; then the thread ends. Nothing here keeps the DLL loaded,
// and the tests run with freed memory overwritten (WINEDEBUG=warn+heap), so a
// thread's end that touched freed memory, hung, or kept the DLL would show.
#include <gtest/gtest.h>

#include <windows.h>
#include <process.h>
#include <pthread.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "platform/com/bstr.hpp"
#include "tests/windows/com/com_surface.hpp"

namespace {

using zan::com::ComPtr;
using namespace zan::testing;

constexpr DWORD kThreadEndTimeout = 30000;

// The program's apartment, with both servers registered and neither kept loaded.
class Registered : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_EQ(RegisterServerAndUnload(HUBKIT_DLL), S_OK);
        ASSERT_EQ(RegisterServerAndUnload(ZAN_DLL), S_OK);
    }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new Registered);

HMODULE LoadedZan() { return GetModuleHandleW(L"Zan.dll"); }

HRESULT ZanCanUnloadNow() {
    HMODULE zan = LoadedZan();
    if (!zan) return S_OK;
    auto* canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(zan, "DllCanUnloadNow")));
    return canUnload ? canUnload() : E_FAIL;
}

template <class Itf>
ComPtr<Itf> Create(REFCLSID clsid) {
    ComPtr<Itf> object;
    EXPECT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Itf), reinterpret_cast<void**>(object.Put())),
        S_OK);
    return object;
}

// One life of the plug-in as the editor lives it, over `world`; with
// `attach`, the editor hands it a host first. With `alone`, no other thread
// works on the world, so that each step's effect on it is checked too.
void EditorLife(const SharedWorld& world, bool attach, bool alone = true) {
    auto plugin = Create<IPlug>(CLSID_clsPlugin);
    ASSERT_TRUE(plugin);
    if (attach) {
        IDispatch* host = Create<_BiLinkList>(CLSID_BiLinkList).As<IDispatch>().Detach();
        ASSERT_EQ(plugin->SetHost(&host), S_OK);
        host->Release();
    }
    zan::com::Bstr caption;
    ASSERT_EQ(plugin->get_Caption(caption.Put()), S_OK);
    ASSERT_EQ(plugin->put_MyPluginIndex(3), S_OK);
    auto toolbar = ToolbarOf(plugin.Get());
    ASSERT_TRUE(toolbar);
    const std::size_t before = world.World->GroupsInWorld().size();
    ClickToolbar(toolbar.Get());
    if (alone) {
        ASSERT_EQ(world.World->GroupsInWorld().size(), before + 1) << "the click converted nothing";
    }
    ASSERT_EQ(plugin->Undo(), S_OK);
    ASSERT_EQ(plugin->Redo(), S_OK);
    ASSERT_EQ(plugin->Undo(), S_OK);
    if (alone) {
        ASSERT_EQ(world.World->GroupsInWorld().size(), before);
    }
}

enum class ThreadKind { CreateThread, BeginThreadEx, StdThread };

std::string KindName(ThreadKind kind) {
    switch (kind) {
        case ThreadKind::CreateThread: return "CreateThread";
        case ThreadKind::BeginThreadEx: return "beginthreadex";
        case ThreadKind::StdThread: return "StdThread";
    }
    return "unknown";
}

// `body` in a single-threaded apartment of a new thread of `kind`, waited for
// until the thread has ended. A thread that does not end fails the test and
// ends the process at once: waiting longer, or exiting normally, would hang.
void OnNewThread(ThreadKind kind, const std::function<void()>& body) {
    struct Run {
        const std::function<void()>* Body;
        static void Apartment(const std::function<void()>& body) {
            if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
                ADD_FAILURE() << "the thread has no apartment";
                return;
            }
            body();
            CoUninitialize();
        }
        static DWORD WINAPI ForCreateThread(void* run) {
            Apartment(*static_cast<Run*>(run)->Body);
            return 0;
        }
        static unsigned __stdcall ForBeginThreadEx(void* run) {
            Apartment(*static_cast<Run*>(run)->Body);
            return 0;
        }
    } run{&body};
    HANDLE thread = nullptr;
    std::thread standard;
    switch (kind) {
        case ThreadKind::CreateThread: thread = CreateThread(nullptr, 0, Run::ForCreateThread, &run, 0, nullptr); break;
        case ThreadKind::BeginThreadEx:
            thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Run::ForBeginThreadEx, &run, 0, nullptr));
            break;
        case ThreadKind::StdThread:
            standard = std::thread([&body] { Run::Apartment(body); });
            DuplicateHandle(GetCurrentProcess(), pthread_gethandle(standard.native_handle()), GetCurrentProcess(),
                            &thread, SYNCHRONIZE, FALSE, 0);
            break;
    }
    ASSERT_NE(thread, nullptr) << "no thread";
    if (WaitForSingleObject(thread, kThreadEndTimeout) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "a %s thread did not end\n", KindName(kind).c_str());
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    CloseHandle(thread);
    if (standard.joinable()) standard.join();
}

struct ThreadCase {
    ThreadKind Kind;
    bool Attach;
};

void PrintTo(const ThreadCase& c, std::ostream* out) {
    *out << KindName(c.Kind) << (c.Attach ? ", attached" : ", never attached");
}

class ThreadEnd : public ::testing::TestWithParam<ThreadCase> {};

// A host that frees unused libraries before the thread ends: the DLL goes
// while the thread lives. Then a thread ends with the DLL still loaded in it
// (Wine keeps a DLL that an ended apartment loaded until the process ends),
// and the process exits with it loaded. So each test needs a process of its
// own, as ctest runs them.
TEST_P(ThreadEnd, ThreadThatUsedThePluginEndsAndItsDllUnloads) {
    const ThreadCase c = GetParam();
    OnNewThread(c.Kind, [&] {
        {
            const SharedWorld world;
            EditorLife(world, c.Attach);
        }
        const SharedWorld next;  // Hubkit.dll lets the last world's undo stacks go, with our actions
        EXPECT_EQ(ZanCanUnloadNow(), S_OK);
        CoFreeUnusedLibraries();
        EXPECT_EQ(LoadedZan(), nullptr) << "Zan.dll stays loaded while the thread that used it lives";
    });
    OnNewThread(c.Kind, [&] {
        const SharedWorld world;
        EditorLife(world, c.Attach);
    });
    const SharedWorld next;
    EXPECT_EQ(ZanCanUnloadNow(), S_OK) << "the ended thread's apartment left objects of ours";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThreadEnd,
    ::testing::Values(ThreadCase{ThreadKind::CreateThread, true}, ThreadCase{ThreadKind::CreateThread, false},
                      ThreadCase{ThreadKind::BeginThreadEx, true}, ThreadCase{ThreadKind::BeginThreadEx, false},
                      ThreadCase{ThreadKind::StdThread, true}, ThreadCase{ThreadKind::StdThread, false}),
    [](const auto& info) { return KindName(info.param.Kind) + (info.param.Attach ? "_Attached" : "_NeverAttached"); });

// Two apartments at once, each a hundred lives on threads of their own, over
// one world that both convert in.
TEST(ThreadEnds, TwoApartmentsAtOnceLiveAHundredTimesEach) {
    {
        const SharedWorld world;
        const auto lives = [&world](ThreadKind kind) {
            for (int life = 0; life < 100 && !::testing::Test::HasFailure(); ++life)
                OnNewThread(kind, [&] { EditorLife(world, true, false); });
        };
        std::thread first([&] { lives(ThreadKind::CreateThread); });
        std::thread second([&] { lives(ThreadKind::StdThread); });
        first.join();
        second.join();
        // Every life converted once and took its group out again.
        EXPECT_EQ(world.Framework->UndoStacks().size(), 200u);
        EXPECT_TRUE(world.World->GroupsInWorld().empty());
        EXPECT_TRUE(world.World->Errors().empty());
    }
    const SharedWorld next;
    EXPECT_EQ(ZanCanUnloadNow(), S_OK);
}

// Load, use, release and unload, a thousand times in one apartment: each time
// nothing of ours is left, the DLL goes, and so do its window classes.
TEST(DllUnload, AThousandCyclesOfLoadUseReleaseAndUnload) {
    for (int cycle = 0; cycle < 1000 && !::testing::Test::HasFailure(); ++cycle) {
        {
            const SharedWorld world;
            EditorLife(world, true);
        }
        HMODULE loaded = LoadedZan();
        ASSERT_NE(loaded, nullptr);
        const SharedWorld next;
        ASSERT_EQ(ZanCanUnloadNow(), S_OK) << "cycle " << cycle;
        CoFreeUnusedLibraries();
        ASSERT_EQ(LoadedZan(), nullptr) << "cycle " << cycle;
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        ASSERT_FALSE(GetClassInfoExW(loaded, L"ZanToolbar", &windowClass))
            << "the toolbar's window class outlived the DLL, cycle " << cycle;
    }
}

}  // namespace
