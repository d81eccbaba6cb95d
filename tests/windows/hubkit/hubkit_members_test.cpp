// Hubkit.dll's HostServices as a client of its vtable sees it: the members are
// the plug-in's operations in the order of their list, a result the plug-in
// ignores still arrives, and a missing out pointer is refused before the host
// sees the call.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Hubkit.h"
#include "host/framework/reference_host.hpp"
#include "platform/com/bstr.hpp"
#include "platform/com/com_error.hpp"
#include "platform/com/com_ptr.hpp"
#include "platform/com/safe_array.hpp"
#include "tests/windows/hubkit/hubkit_environment.hpp"

namespace {

using zan::Vector3;
using zan::com::ComPtr;
using zan::com::DoubleArray;

// Including the list with a macro that keeps just the name, as a string, gives this array the
// order of the list itself. An operation added there becomes an expected member here without an
// edit.
constexpr const char* kOperations[] = {
#define ZAN_HOST_OPERATION(Name, Result, Parameters, Arguments) #Name,
#include "contract/host_operations.def"
#undef ZAN_HOST_OPERATION
};

class HubkitMembers : public ::testing::Test {
protected:
    void SetUp() override {
        // The world is shared before the services object is created, and an empty framework stops
        // the test here, before its body uses either.
        ASSERT_TRUE(hubkit_test::ShareWorld(world));
        ASSERT_EQ(CoCreateInstance(CLSID_HostServices, nullptr, CLSCTX_INPROC_SERVER, IID__HostServices,
                                   reinterpret_cast<void**>(services.Put())),
                  S_OK);
    }

    std::shared_ptr<host::World> world = std::make_shared<host::World>();
    ComPtr<_HostServices> services;
};

TEST_F(HubkitMembers, AreTheListedOperationsInTheirOrder) {
    ComPtr<ITypeInfo> dispatchView;
    ASSERT_EQ(services.As<IDispatch>()->GetTypeInfo(0, LOCALE_NEUTRAL, dispatchView.Put()), S_OK);
    HREFTYPE vtable = 0;
    ComPtr<ITypeInfo> info;
    // For a dual interface GetTypeInfo describes the dispatch side. Index -1 asks that description
    // for its vtable twin, whose cFuncs leaves out the members inherited from IUnknown and
    // IDispatch, so index 0 is the interface's own first member.
    ASSERT_EQ(dispatchView->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable), S_OK);
    ASSERT_EQ(dispatchView->GetRefTypeInfo(vtable, info.Put()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->cFuncs, std::size(kOperations));
    // Bounded by both counts: when they differ, the check above has already failed, and the loop
    // still compares the members both sides have without reading past the end of either.
    for (UINT i = 0; i < attributes->cFuncs && i < std::size(kOperations); ++i) {
        FUNCDESC* function = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &function), S_OK);
        BSTR name = nullptr;
        info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr);
        EXPECT_EQ(zan::com::FromBstr(name), kOperations[i]) << "member " << i;
        // Ids must run on without gaps in list order, so member 10 has to be 0x6003000A. Inserting
        // an operation in the middle of the list shifts the id of every one after it.
        EXPECT_EQ(function->memid, static_cast<MEMBERID>(0x60030000 + i)) << kOperations[i];
        // GetDocumentation hands over a string that the caller must free, while the FUNCDESC goes
        // back to the type info that gave it. The name has been compared by now.
        SysFreeString(name);
        info->ReleaseFuncDesc(function);
    }
    info->ReleaseTypeAttr(attributes);
}

// The VARIANT result of a vector operation is a copy of the vector it wrote,
// whichever argument that is.
struct WrittenVectorCase {
    const char* operation;
    // One signature serves operations with different parameters: each case receives all three
    // arrays and passes on those its operation takes.
    std::function<HRESULT(_HostServices*, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, VARIANT*)> call;
    int written;  // 0, 1 or 2: which of the three arrays
};

const WrittenVectorCase writtenVectorCases[] = {
    {"CopyVector",
     [](_HostServices* s, SAFEARRAY** a, SAFEARRAY** b, SAFEARRAY**, VARIANT* r) { return s->CopyVector(a, b, r); }, 0},
    {"NormalizeVector",
     [](_HostServices* s, SAFEARRAY** a, SAFEARRAY** b, SAFEARRAY**, VARIANT* r) {
         return s->NormalizeVector(a, b, r);
     },
     1},
    {"AddToVector",
     [](_HostServices* s, SAFEARRAY** a, SAFEARRAY** b, SAFEARRAY**, VARIANT* r) { return s->AddToVector(a, b, r); },
     0},
    {"GetVectorBetweenPoints",
     [](_HostServices* s, SAFEARRAY** a, SAFEARRAY** b, SAFEARRAY** c, VARIANT* r) {
         return s->GetVectorBetweenPoints(a, b, c, r);
     },
     2},
    {"ScaleVector",
     [](_HostServices* s, SAFEARRAY** a, SAFEARRAY**, SAFEARRAY**, VARIANT* r) { return s->ScaleVector(a, 2.0, r); },
     0},
};

TEST_F(HubkitMembers, AVectorOperationAnswersACopyOfTheVectorItWrote) {
    for (const auto& c : writtenVectorCases) {
        SCOPED_TRACE(c.operation);
        // Built anew for each case, since the operations write into their arguments and one case's
        // output would otherwise become the next one's input.
        DoubleArray arrays[] = {DoubleArray(Vector3{3, 0, 4}), DoubleArray(Vector3{1, 2, 3}), DoubleArray(Vector3{})};
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(c.call(services.Get(), arrays[0].Address(), arrays[1].Address(), arrays[2].Address(), &result), S_OK);
        // Stops the test on another type, because V_ARRAY below reads a union member that is
        // meaningful only for an array VARIANT.
        ASSERT_EQ(V_VT(&result), VT_ARRAY | VT_R8);
        // Read after the call, so the expected value is whatever the operation left in that array.
        // For NormalizeVector `written` is 1, so the result is compared with the second array,
        // which started as {1, 2, 3}. The test checks that the two agree, not that the arithmetic
        // is right.
        const Vector3 written = arrays[c.written].Values<3>();
        EXPECT_EQ(zan::com::ReadArray<3>(V_ARRAY(&result)), written);
        // VariantClear destroys the array held in the result, so that array must not be one the
        // caller still holds.
        EXPECT_NE(V_ARRAY(&result), arrays[c.written].Get()) << "a copy, not the caller's array";
        VariantClear(&result);
    }
}

TEST_F(HubkitMembers, AResultThePlugInIgnoresIsZero) {
    const auto group = world->CreateGroup("G");
    // Starts at a value other than zero, so the check passes only if the call itself wrote the 0.
    LONG result = 7;
    ASSERT_EQ(services->AddGroupToWorld(group, 0, &result), S_OK);
    EXPECT_EQ(result, 0);
}

struct MissingPointerCase {
    // Serves as the trace label and as the key for the call count, so it has to be spelt as the
    // monitor counts it; the count of a misspelt name would prove nothing.
    const char* operation;
    std::function<HRESULT(_HostServices*, LONG track)> call;
};

const MissingPointerCase missingPointerCases[] = {
    {"AttachHost", [](_HostServices* s, LONG) { return s->AttachHost(nullptr); }},
    {"GetTrackPointCount", [](_HostServices* s, LONG t) { return s->GetTrackPointCount(t, nullptr); }},
    {"GetTrackName", [](_HostServices* s, LONG t) { return s->GetTrackName(t, nullptr); }},
    {"GetTrackPoint",
     [](_HostServices* s, LONG t) {
         // Of the two out pointers only the vector's is missing; the other is valid, so the
         // refusal must come from the null one.
         LONG result = 0;
         return s->GetTrackPoint(t, 0, nullptr, &result);
     }},
    {"CreateGroup", [](_HostServices* s, LONG) { return s->CreateGroup(zan::com::Bstr("G").Get(), nullptr); }},
    {"ScaleVector",
     [](_HostServices* s, LONG) {
         DoubleArray v(Vector3{1, 2, 3});
         const HRESULT hr = s->ScaleVector(v.Address(), 2.0, nullptr);
         // The array is both input and output, so unchanged values show that the refusal came
         // before any work on it, which the HRESULT alone would not show.
         EXPECT_EQ(v.Values<3>(), (Vector3{1, 2, 3})) << "the vector was scaled";
         return hr;
     }},
    {"GetSelectedEntity",
     [](_HostServices* s, LONG) {
         LONG entity = 0;
         return s->GetSelectedEntity(nullptr, &entity);
     }},
    {"ReportMessage", [](_HostServices* s, LONG) { return s->ReportMessage(zan::com::Bstr("m").Get(), nullptr); }},
};

TEST_F(HubkitMembers, AMissingOutPointerIsRefusedBeforeTheHostSeesTheCall) {
    const auto track = world->AddTrack("T", {{0, 0, 0}}, true);
    for (const auto& c : missingPointerCases) {
        SCOPED_TRACE(c.operation);
        // Cleared for each case, so that the count checked below belongs to this call alone.
        world->Calls().ResetCounts();
        const HRESULT hr = c.call(services.Get(), track);
        EXPECT_EQ(hr, E_POINTER);
        // The error details must arrive along with the code: the record has to name "Zan" as its
        // source, so one that carried the "none" passed in here would fail.
        EXPECT_EQ(zan::com::CallError(hr, services.Get(), IID__HostServices, "none"),
                  (zan::ErrorRecord{static_cast<std::int32_t>(E_POINTER), "Zan", "Missing result argument"}));
        EXPECT_EQ(world->Calls().Count(c.operation), 0);
    }
    // A second witness beside the call count: a message that had reached the world would still be
    // in its list after the loop.
    EXPECT_TRUE(world->Messages().empty()) << "ReportMessage ran";
}

}  // namespace
