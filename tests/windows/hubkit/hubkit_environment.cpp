/*
 * Initialises COM for the test program and registers the DLL before the tests run, then gives them
 * helpers over a hook object. ShareWorld and ShowAs each create their own hook through Hook, which
 * depends on SetUp having finished. When creation fails the test is marked failed and the helpers
 * skip their calls, so ShareWorld then returns an empty pointer that its caller must check.
 */
#include "tests/windows/hubkit/hubkit_environment.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include "Hubkit.h"
#include "platform/com/com_ptr.hpp"

namespace hubkit_test {

namespace {

zan::com::ComPtr<IHubkitWorld> Hook() {
    zan::com::ComPtr<IHubkitWorld> hook;
    // EXPECT rather than ASSERT, because the bare return in ASSERT does not compile in a function
    // that returns a value.
    EXPECT_EQ(CoCreateInstance(CLSID_HostServices, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IHubkitWorld),
                               reinterpret_cast<void**>(hook.Put())),
              S_OK);
    return hook;
}

class HubkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // Registered as an installer would, from the file the build made.
        HMODULE dll = LoadLibraryW(HUBKIT_DLL_PATH);
        ASSERT_NE(dll, nullptr) << "cannot load " << HUBKIT_DLL_PATH;
        auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(GetProcAddress(dll, "DllRegisterServer")));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }
    void TearDown() override { CoUninitialize(); }
};

// Initialising this constant registers the environment before main runs; googletest takes
// ownership of the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HubkitEnvironment);

}  // namespace

std::shared_ptr<host::ReferenceFramework> ShareWorld(const std::shared_ptr<host::World>& world) {
    const auto hook = Hook();
    std::shared_ptr<host::ReferenceFramework> framework;
    if (hook) {
        EXPECT_EQ(hook->UseWorld(&world), S_OK);
        EXPECT_EQ(hook->GetFramework(&framework), S_OK);
    }
    return framework;
}

zan::ErrorRecord ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const zan::ZanError& error) {
        return error.Record();
    }
    ADD_FAILURE() << "no error";
    return {};
}

void ShowAs(HubkitFace face) {
    if (const auto hook = Hook()) {
        EXPECT_EQ(hook->ShowAs(face), S_OK);
    }
}

}  // namespace hubkit_test
