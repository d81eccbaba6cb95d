// The program's single-threaded apartment with Hubkit.dll and Zan.dll
// registered, and Zan.dll loaded for the life of the process.
#include <gtest/gtest.h>

#include "tests/windows/com/com_surface.hpp"

namespace zan::testing {

using com::ComPtr;

namespace {

class SurfaceApartment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_EQ(RegisterServerAt(HUBKIT_DLL), S_OK);
        ASSERT_EQ(RegisterServerAt(ZAN_DLL), S_OK);
        module = new ZanModule;
    }

    static inline ZanModule* module = nullptr;
};

const auto* const apartment = ::testing::AddGlobalTestEnvironment(new SurfaceApartment);

}  // namespace

ZanModule& Zan() { return *SurfaceApartment::module; }

ComPtr<IPlug> NewPlugin() {
    ComPtr<IPlug> plugin;
    EXPECT_EQ(Zan().Create(CLSID_clsPlugin, IID_IPlug, reinterpret_cast<void**>(plugin.Put())), S_OK);
    return plugin;
}

ComPtr<_BiLinkList> NewList() {
    ComPtr<_BiLinkList> list;
    EXPECT_EQ(Zan().Create(CLSID_BiLinkList, IID__BiLinkList, reinterpret_cast<void**>(list.Put())), S_OK);
    return list;
}

}  // namespace zan::testing
