// Which way InterfaceCaller takes to each member of Hubkit.dll's objects: the
// vtable slot that the type description gives, where the member there takes
// exactly what the operation passes, and Invoke by name otherwise, with the
// same result and the same error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Hubkit.h"
#include "contract/com/framework_bridge_win.hpp"
#include "host/framework/reference_host.hpp"
#include "platform/com/vtable_call.hpp"
#include "tests/windows/hubkit/hubkit_environment.hpp"

namespace {

using hubkit_test::ErrorOf;
using zan::com::ComPtr;
using zan::com::InterfaceCaller;
using Slots = std::vector<std::optional<std::size_t>>;

constexpr std::size_t kFirstSlot = 7;  // after IUnknown's three members and IDispatch's four

// Hubkit's members as other declarations of them have them.
class OtherDeclarations {
public:
    virtual ~OtherDeclarations() = default;
    virtual std::int32_t GetTrackPointCount(double track) = 0;  // a double where the member takes a long
    virtual void IsTrackCyclic(zan::EntityHandle track) = 0;    // a result the caller leaves to the member
    virtual std::int32_t NotifyWorldChanged() = 0;              // a result the member does not give
    virtual void CreatePolygon(std::int32_t& polygon) = 0;      // the result as an argument
    virtual void Unheard() = 0;                                 // a name the interface does not have
};

class InterfaceCalls : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(hubkit_test::ShareWorld(world)); }

    static InterfaceCaller CallerOf(REFCLSID clsid, HubkitFace face) {
        hubkit_test::ShowAs(face);
        ComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(object.Put())),
                  S_OK);
        hubkit_test::ShowAs(HubkitFace::Dual);
        return InterfaceCaller(std::move(object), "Hubkit");
    }

    std::shared_ptr<host::World> world = std::make_shared<host::World>();
};

Slots HostServicesSlots(InterfaceCaller& services) {
    return {
#define ZAN_HOST_OPERATION(Name, Result, Parameters, Arguments) services.SlotOf<&zan::HostServices::Name>(L"" #Name),
#include "contract/host_operations.def"
#undef ZAN_HOST_OPERATION
    };
}

Slots UndoStackSlots(InterfaceCaller& stack) {
    return {stack.SlotOf<&zan::UndoStack::PushAction>(L"PushAction"),
            stack.SlotOf<&zan::UndoStack::GetUndoAction>(L"GetUndoAction"),
            stack.SlotOf<&zan::UndoStack::GetRedoAction>(L"GetRedoAction")};
}

// Each operation at its place in the interface, or every one by Invoke.
Slots InOrder(std::size_t count, bool vtable) {
    Slots slots(count);
    for (std::size_t i = 0; vtable && i < count; ++i) slots[i] = kFirstSlot + i;
    return slots;
}

TEST_F(InterfaceCalls, EveryOperationGoesThroughItsSlotWhereTheDualInterfaceIsOffered) {
    for (const auto& [face, name] : hubkit_test::kFaces) {
        SCOPED_TRACE(name);
        const bool vtable = face == HubkitFace::Dual;
        InterfaceCaller services = CallerOf(CLSID_HostServices, face);
        const Slots slots = HostServicesSlots(services);
        EXPECT_EQ(slots, InOrder(slots.size(), vtable));
        InterfaceCaller stack = CallerOf(CLSID_UndoStack, face);
        EXPECT_EQ(UndoStackSlots(stack), InOrder(3, vtable));
    }
}

TEST_F(InterfaceCalls, AMemberDeclaredOtherwiseGoesByInvokeWithTheSameResult) {
    const auto track = world->AddTrack("T", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true);
    InterfaceCaller services = CallerOf(CLSID_HostServices, HubkitFace::Dual);
    host::CallMonitor& calls = world->Calls();

    double asDouble = track;
    EXPECT_EQ(services.Invoke<&OtherDeclarations::GetTrackPointCount>(L"GetTrackPointCount", asDouble), 3);
    EXPECT_EQ(services.SlotOf<&OtherDeclarations::GetTrackPointCount>(L"GetTrackPointCount"), std::nullopt);
    EXPECT_EQ(services.Invoke<&zan::HostServices::GetTrackPointCount>(L"GetTrackPointCount", track), 3);
    EXPECT_EQ(services.SlotOf<&zan::HostServices::GetTrackPointCount>(L"GetTrackPointCount"), kFirstSlot + 10);

    services.Invoke<&OtherDeclarations::IsTrackCyclic>(L"IsTrackCyclic", track);
    EXPECT_EQ(services.SlotOf<&OtherDeclarations::IsTrackCyclic>(L"IsTrackCyclic"), kFirstSlot + 9);

    EXPECT_EQ(services.Invoke<&OtherDeclarations::NotifyWorldChanged>(L"NotifyWorldChanged"), 0);
    EXPECT_EQ(services.SlotOf<&OtherDeclarations::NotifyWorldChanged>(L"NotifyWorldChanged"), std::nullopt);
    EXPECT_EQ(world->WorldChanges(), 1);

    std::int32_t polygon = 0;
    const zan::ErrorRecord error = ErrorOf(
        [&] { services.Invoke<&OtherDeclarations::CreatePolygon>(L"CreatePolygon", polygon); });
    EXPECT_EQ(error.Number, static_cast<std::int32_t>(DISP_E_BADPARAMCOUNT)) << error.Description;
    EXPECT_EQ(services.SlotOf<&OtherDeclarations::CreatePolygon>(L"CreatePolygon"), std::nullopt);
    EXPECT_EQ(calls.Count("CreatePolygon"), 0);
}

TEST_F(InterfaceCalls, ANameTheObjectDoesNotHaveFailsAsInvokeFailsOnIt) {
    InterfaceCaller services = CallerOf(CLSID_HostServices, HubkitFace::Dual);
    world->Calls().ResetCounts();
    const zan::ErrorRecord error = ErrorOf([&] { services.Invoke<&OtherDeclarations::Unheard>(L"Unheard"); });
    EXPECT_EQ(error.Number, static_cast<std::int32_t>(DISP_E_UNKNOWNNAME));
    EXPECT_EQ(error.Source, "Hubkit");
    EXPECT_EQ(world->Calls().TotalCount(), 0);
}

}  // namespace
