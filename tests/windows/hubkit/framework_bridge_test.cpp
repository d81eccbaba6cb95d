// The plug-in's framework bridge against Hubkit.dll in each of its faces:
// through the vtables of its dual interfaces, and by name through IDispatch
// where it shows IDispatch alone, with or without a type description. Either
// way every host operation must reach the shared world once with the right
// values, and a failing operation must come back with the callee's number,
// source and description.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "Hubkit.h"
#include "contract/com/framework_bridge_win.hpp"
#include "host/framework/reference_host.hpp"
#include "platform/com/com_error.hpp"
#include "platform/com/com_object.hpp"
#include "platform/com/dispatch_call.hpp"
#include "tests/support/small_stack.hpp"
#include "tests/support/stale_error_info.hpp"
#include "tests/windows/hubkit/hubkit_environment.hpp"

namespace {

using hubkit_test::ErrorOf;
using zan::Vector3;

// Sends each operation through the COM bridge and compares its effect with the shared world or
// with the same operation called directly. SetUp shares the world with the framework, chooses the
// face and then creates services and stack through the bridge, so each TEST_P runs once per face.
// Failures are planted in the world's call monitor and read back with ErrorOf as an ErrorRecord.
// The FrameworkActions tests cover actions crossing the border both ways and need no world. The
// last TEST_P leaves an old error on the thread before every call, to prove that it is not
// mistaken for a new one.
class FrameworkBridge : public ::testing::TestWithParam<hubkit_test::NamedFace> {
protected:
    void SetUp() override {
        framework = hubkit_test::ShareWorld(world);
        ASSERT_TRUE(framework);
        hubkit_test::ShowAs(GetParam().Face);
        services = bridge.CreateHostServices();
        stack = bridge.CreateUndoStack();
    }
    // The face outlives a single test, so it is put back for whatever runs next.
    void TearDown() override { hubkit_test::ShowAs(HubkitFace::Dual); }

    // Declared ahead of direct, which is built from it. Calls through the bridge and direct calls
    // therefore meet in one world.
    std::shared_ptr<host::World> world = std::make_shared<host::World>();
    std::shared_ptr<host::ReferenceFramework> framework;
    zan::com::ComFramework bridge;
    std::shared_ptr<zan::HostServices> services;
    std::shared_ptr<zan::UndoStack> stack;
    // The same operations without COM in between, for the expected values.
    host::ReferenceHostServices direct{world};
};

TEST_P(FrameworkBridge, TrackOperationsReadTheWorldsTrack) {
    // The coordinates show a loss of precision: 1e-300 would become 0 if a value passed through a
    // float on its way.
    const auto track = world->AddTrack("Loop", {{1, 2, 3}, {4, 5, 6}, {-7.5, 0.25, 1e-300}}, true);
    const auto open = world->AddTrack("Open", {{0, 0, 0}}, false);

    EXPECT_EQ(services->GetTrackName(track), "Loop");
    // True is -1, the Automation form of a Boolean, and has to arrive unchanged and not as 1.
    EXPECT_EQ(services->IsTrackCyclic(track), -1);
    EXPECT_EQ(services->IsTrackCyclic(open), 0);
    ASSERT_EQ(services->GetTrackPointCount(track), 3);
    for (int k = 0; k < 3; ++k) {
        // Starts with values that none of the points has, so an output the bridge fails to write
        // back is noticed.
        Vector3 point{9, 9, 9};
        services->GetTrackPoint(track, k, point);
        EXPECT_EQ(point, world->GetTrack(track).Points[k]) << "point " << k;
    }
}

TEST_P(FrameworkBridge, NamesKeepTheirCharacters) {
    // The bytes C3 9F are a sharp s in UTF-8. The literal is split after them because the
    // following e would otherwise be read as another digit of the hex escape.
    const std::string name =
        "Stra\xC3\x9F"
        "e \"7\" _2_Pols";
    const auto group = services->CreateGroup(name);
    EXPECT_EQ(world->GetGroup(group).Name, name);
}

TEST_P(FrameworkBridge, PolygonOperationsBuildTheWorldsPolygon) {
    const auto group = services->CreateGroup("G");
    const auto polygon = services->CreatePolygon();
    const zan::VertexRecord records[] = {{0, 0, 0, 1, 2, 3}, {1, 0, 0, 4, 5, 6}, {0, 1, 0, 7, 8, 9}};
    for (const auto& record : records) services->AddPolygonVertex(polygon, record);

    // Vertices are walked from the first to the next, and handle 0 marks the end. The first and
    // third records show that they were added in order.
    const auto first = services->GetFirstPolygonVertex(polygon);
    const auto second = services->GetNextPolygonVertex(first);
    const auto third = services->GetNextPolygonVertex(second);
    EXPECT_EQ(services->GetNextPolygonVertex(third), 0);
    EXPECT_EQ(world->GetVertex(first).Record, records[0]);
    EXPECT_EQ(world->GetVertex(third).Record, records[2]);

    services->SetVertexVector4(second, {0.5, -1, 2, 1e10});
    EXPECT_EQ(world->GetVertex(second).Vector4, (zan::Vector4{0.5, -1, 2, 1e10}));

    services->CompletePolygon(polygon);
    // Filled with sevens so that an untouched output differs from the plane the host computed.
    zan::Vector4 plane{7, 7, 7, 7};
    services->GetPolygonVector4(polygon, plane);
    EXPECT_EQ(plane, world->GetPolygon(polygon).Plane);

    services->AddPolygonToGroup(polygon, group);
    EXPECT_EQ(world->GetGroup(group).Polygons, std::vector<zan::EntityHandle>{polygon});
}

// Each vector operation, once through the bridge and once directly: a swapped
// or dropped argument shows as a different result.
struct VectorCase {
    const char* name;
    std::function<Vector3(zan::HostServices&, Vector3, Vector3)> run;
    // Must be false for symmetric operations, or the swap check would fail. AddToVector gives
    // (-2.5, -1.5, 9.25) for the test's inputs in either order. ScaleVector stays ordered although
    // it ignores b, because a swap makes it scale the other vector.
    bool ordered = true;  // swapping the inputs changes the result
};

// The lambdas take the vectors by value, so one run cannot change the inputs of the next, and each
// returns the vector to be compared.
const VectorCase vectorCases[] = {
    {"CopyVector",
     [](zan::HostServices& s, Vector3 a, Vector3 b) {
         s.CopyVector(a, b);
         return a;
     }},
    {"NormalizeVector",
     [](zan::HostServices& s, Vector3 a, Vector3 b) {
         s.NormalizeVector(a, b);
         return b;
     }},
    {"NormalizeVectorInPlace",
     [](zan::HostServices& s, Vector3 a, Vector3) {
         // The same vector is input and output here, so the bridge has to cope with two references
         // to one object.
         s.NormalizeVector(a, a);
         return a;
     }},
    {"GetCrossProduct",
     [](zan::HostServices& s, Vector3 a, Vector3 b) {
         Vector3 r{};
         s.GetCrossProduct(a, b, r);
         return r;
     }},
    {"AddToVector",
     [](zan::HostServices& s, Vector3 a, Vector3 b) {
         s.AddToVector(a, b);
         return a;
     },
     false},
    {"GetVectorBetweenPoints",
     [](zan::HostServices& s, Vector3 a, Vector3 b) {
         Vector3 r{};
         s.GetVectorBetweenPoints(a, b, r);
         return r;
     }},
    {"ScaleVector",
     [](zan::HostServices& s, Vector3 a, Vector3) {
         s.ScaleVector(a, -2.5);
         return a;
     }},
    {"GetDistanceBetweenPoints",
     [](zan::HostServices& s, Vector3 a, Vector3 b) {
         // A scalar result is put into the first component, so that all cases share one signature.
         return Vector3{s.GetDistanceBetweenPoints(a, b), 0, 0};
     },
     false},
    {"GetAngleBetweenVectors",
     [](zan::HostServices& s, Vector3 a, Vector3 b) {
         return Vector3{s.GetAngleBetweenVectors(a, b), 0, 0};
     },
     false},
};

TEST_P(FrameworkBridge, VectorOperationsGiveTheHostsResults) {
    const Vector3 a{1.5, -2, 3.25};
    const Vector3 b{-4, 0.5, 6};
    for (const auto& c : vectorCases) {
        // Compared exactly and without a tolerance, as both sides run the host's arithmetic on the
        // same doubles.
        EXPECT_EQ(c.run(*services, a, b), c.run(direct, a, b)) << c.name;
        if (c.ordered) {
            // Guards the comparison above: if swapped inputs gave the same result, a bridge that
            // mixed up its arguments would go unnoticed.
            EXPECT_NE(c.run(*services, a, b), c.run(direct, b, a)) << c.name << " took its inputs swapped";
        }
    }
}

TEST_P(FrameworkBridge, EachVectorOperationIsOneCallOfTheHostWithItsArguments) {
    const Vector3 a{1.5, -2, 3.25};
    const Vector3 b{-4, 0.5, 6};
    host::CallMonitor& calls = world->Calls();
    // Equal results do not show how often the host was called, so the recorded calls are compared
    // as well.
    calls.SetTracing(true);
    for (const auto& c : vectorCases) {
        calls.ClearTrace();
        c.run(direct, a, b);
        // A copy, because the trace is cleared before the run through the bridge.
        const auto expected = calls.Trace();
        calls.ClearTrace();
        c.run(*services, a, b);
        EXPECT_EQ(calls.Trace(), expected) << c.name;
    }
}

TEST_P(FrameworkBridge, SelectionWorldAndMessagesReachTheHost) {
    const auto track = world->AddTrack("T", {{0, 0, 0}}, true);
    world->Select(host::kSelectionTrack, track);
    // Set explicitly so that the answer has to come from this world and not from a default of the
    // system.
    world->SetLcid(1031);
    std::int32_t type = 0;
    zan::EntityHandle entity = 0;
    services->GetSelectedEntity(type, entity);
    EXPECT_EQ(type, host::kSelectionTrack);
    EXPECT_EQ(entity, track);
    EXPECT_EQ(services->GetApplicationLCID(), 1031);

    const auto group = services->CreateGroup("G");
    services->AddGroupToWorld(group, 0);
    EXPECT_EQ(world->GroupsInWorld(), std::vector<zan::EntityHandle>{group});
    services->RemoveGroupFromWorld(group);
    // The group still exists after its removal and only its InWorld mark is cleared, which is why
    // it can be restored below.
    EXPECT_FALSE(world->GetGroup(group).InWorld);
    services->RestoreGroupToWorld(group, 0);
    EXPECT_TRUE(world->GetGroup(group).InWorld);

    services->NotifyWorldChanged();
    services->RegisterUndoStep(7);
    std::int32_t kind = 1;
    services->ReportMessage("hello", kind);
    // The arguments are number, description and source, whereas an ErrorRecord holds number,
    // source and description. The different texts would expose a mix-up.
    services->ReportErrorInfo(91, "Object variable not set", "a\r\nb");
    EXPECT_EQ(world->WorldChanges(), 1);
    EXPECT_EQ(world->UndoSteps(), std::vector<std::int32_t>{7});
    EXPECT_EQ(world->Messages(), (std::vector<host::ReportedMessage>{{"hello", 1}}));
    EXPECT_EQ(world->Errors(), (std::vector<host::ReportedError>{{91, "Object variable not set", "a\r\nb"}}));
}

TEST_P(FrameworkBridge, TheHostObjectArrivesAsItself) {
    zan::com::ComPtr<IDispatch> hostObject;
    // Any COM object with IDispatch would do as the host. An undo stack is simply one that can be
    // created here.
    ASSERT_EQ(CoCreateInstance(CLSID_UndoStack, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(hostObject.Put())),
              S_OK);
    services->AttachHost(std::make_shared<zan::com::DispatchObject>(hostObject));
    const auto* attached = dynamic_cast<const zan::com::DispatchObject*>(world->AttachedHost().get());
    ASSERT_NE(attached, nullptr);
    // Compares the identity of the objects, since two interface pointers to one object need not be
    // equal.
    EXPECT_TRUE(zan::com::SameObject(attached->Dispatch(), hostObject.Get()));
}

// operation is the name under which the world is told to fail, and call has to reach exactly that
// operation; otherwise the planted failure is never met.
struct FailureCase {
    const char* operation;
    std::function<void(zan::HostServices&, zan::EntityHandle track)> call;
};

// A choice of different shapes: a returned string, an output vector, a returned handle, no
// arguments at all, one vector as input and output, and the reporting of an error itself.
const FailureCase failureCases[] = {
    {"GetTrackName", [](zan::HostServices& s, zan::EntityHandle t) { s.GetTrackName(t); }},
    {"GetTrackPoint",
     [](zan::HostServices& s, zan::EntityHandle t) {
         Vector3 p{};
         s.GetTrackPoint(t, 0, p);
     }},
    {"CreatePolygon", [](zan::HostServices& s, zan::EntityHandle) { s.CreatePolygon(); }},
    {"NotifyWorldChanged", [](zan::HostServices& s, zan::EntityHandle) { s.NotifyWorldChanged(); }},
    {"NormalizeVector",
     [](zan::HostServices& s, zan::EntityHandle) {
         Vector3 v{1, 0, 0};
         s.NormalizeVector(v, v);
     }},
    {"ReportErrorInfo", [](zan::HostServices& s, zan::EntityHandle) { s.ReportErrorInfo(5, "d", "s"); }},
};

TEST_P(FrameworkBridge, AFailingOperationCarriesTheHostsError) {
    const auto track = world->AddTrack("T", {{0, 0, 0}}, true);
    for (const auto& c : failureCases) {
        // Planted anew for each case, directly before the call that has to meet it.
        world->Calls().FailOn(c.operation, 1, {static_cast<std::int32_t>(0x80004005u), "Vantor", "broken"});
        EXPECT_EQ(ErrorOf([&] { c.call(*services, track); }),
                  (zan::ErrorRecord{static_cast<std::int32_t>(0x80004005u), "Vantor", "broken"}))
            << c.operation;
    }
}

TEST_P(FrameworkBridge, ARunTimeErrorOfTheHostKeepsItsNumber) {
    world->Calls().FailOn("CreateGroup", 1, {static_cast<std::int32_t>(0x800A0006u), "Vantor", "Overflow"});
    // An HRESULT of the form 0x800Axxxx carries a run-time error in its low word and comes back as
    // that error. Others, such as 0x80004005 above, keep their full value.
    EXPECT_EQ(ErrorOf([&] { services->CreateGroup("G"); }),
              (zan::ErrorRecord{zan::rt::Overflow, "Vantor", "Overflow"}));
}

TEST_P(FrameworkBridge, AnUnknownHandleFailsWithTheHostsDescription) {
    // No entity was added to this world, so the handle cannot be known.
    const auto error = ErrorOf([&] { services->GetTrackName(4711); });
    EXPECT_EQ(error.Number, host::kInvalidArgHResult);
    EXPECT_EQ(error.Source, "Vantor");
    // rfind with position 0 only tries the start of the text, so this checks the prefix and leaves
    // the rest open.
    EXPECT_EQ(error.Description.rfind("GetTrackName: ", 0), 0u) << error.Description;
}

TEST_P(FrameworkBridge, AFailedCreationIsTheCallersError) {
    // SetUp has already created services without trouble. The failure planted now hits the second
    // creation.
    world->Calls().FailOn("CreateHostServices", 1, {static_cast<std::int32_t>(0x80004005u), "Vantor", "no services"});
    EXPECT_EQ(ErrorOf([&] { bridge.CreateHostServices(); }),
              (zan::ErrorRecord{static_cast<std::int32_t>(0x80004005u), "Vantor", "no services"}));
}

// Covers both outcomes with one class: Undo succeeds and leaves a count, Redo throws an error of
// the core.
class CountingAction : public zan::ActionUndoRedo {
public:
    void Undo() override { ++undos; }
    void Redo() override { throw zan::ZanError({zan::rt::ObjectNotSet, "Zan", "Object variable not set"}); }
    int undos = 0;
};

TEST_P(FrameworkBridge, APushedActionComesBackAsItself) {
    auto action = std::make_shared<CountingAction>();
    stack->PushAction(action);
    // The newest stack of the framework is the one SetUp created through the bridge.
    EXPECT_EQ(framework->UndoStacks().back()->UndoSide().size(), 1u);
    // Compares the pointers themselves: the bridge has to return the original action and not a new
    // wrapper around it.
    EXPECT_EQ(stack->GetUndoAction(), action);
    // Taking the undo action moved it to the redo side, from where it can be taken once; the next
    // request finds nothing.
    EXPECT_EQ(stack->GetRedoAction(), action);
    EXPECT_EQ(stack->GetRedoAction(), nullptr);
}

TEST_P(FrameworkBridge, AnEmptyStackHandsOutNothing) {
    EXPECT_EQ(stack->GetUndoAction(), nullptr);
    EXPECT_EQ(stack->GetRedoAction(), nullptr);
}

TEST_P(FrameworkBridge, PushingNothingFails) {
    EXPECT_EQ(ErrorOf([&] { stack->PushAction(nullptr); }).Number, host::kNullPointerHResult);
}

TEST(FrameworkActions, AnExportedActionRunsTheCoreActionAndReportsItsError) {
    auto action = std::make_shared<CountingAction>();
    auto exported = zan::com::ExportAction(action);
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->Undo(), S_OK);
    EXPECT_EQ(action->undos, 1);

    // The exception must not cross the COM border. It leaves as an HRESULT, with source and text
    // in the error information.
    const HRESULT hr = exported->Redo();
    EXPECT_EQ(hr, static_cast<HRESULT>(0x800A005Bu));
    // Follows the failing call directly, because the error object belongs to the thread and
    // another call could replace it. "none" is the source for a callee that supplies no details,
    // so it must not appear in the result.
    EXPECT_EQ(zan::com::CallError(hr, exported.Get(), IID_ActionUndoRedo, "none"),
              (zan::ErrorRecord{zan::rt::ObjectNotSet, "Zan", "Object variable not set"}));
    // An action the bridge exported itself is recognized on its return, and the core action inside
    // it is handed back.
    EXPECT_EQ(zan::com::ImportAction(exported.Get()), action);
}

TEST(FrameworkActions, AnOutsideActionIsCalledThroughItsInterface) {
    auto action = std::make_shared<CountingAction>();
    // As an action of another module reaches the bridge.
    auto viaDispatch = std::make_shared<zan::com::ComAction>(
        zan::com::ComPtr<IDispatch>(zan::com::ExportAction(action).Get()));
    // ComAction is built directly here, so the call really goes through COM and is not
    // short-circuited to the action behind it.
    viaDispatch->Undo();
    EXPECT_EQ(action->undos, 1);
    EXPECT_EQ(ErrorOf([&] { viaDispatch->Redo(); }),
              (zan::ErrorRecord{zan::rt::ObjectNotSet, "Zan", "Object variable not set"}));
}

// An outside action whose object vouches for no error information: its
// failures, through the vtable and late bound, set none.
class SilentAction final : public zan::com::ComObject<::ActionUndoRedo> {
public:
    // Reports that there is no type description, so a caller has only names and Invoke to work
    // with.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Accepts whatever name it is asked for, so a late-bound call gets past the lookup and fails
    // in Invoke.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
        *ids = 1;
        return S_OK;
    }
    // Refuses without touching the EXCEPINFO, so the HRESULT is all that a caller learns.
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP Undo() override { return E_FAIL; }
    STDMETHODIMP Redo() override { return E_FAIL; }
};

// A failing call after an earlier failure left its error object on the thread:
// the callee's error arrives when the callee vouches for the interface (its
// ISupportErrorInfo, the EXCEPINFO of a failing member), otherwise the HRESULT
// with our own text, and never the older error.
TEST_P(FrameworkBridge, AFailedCallNeverReportsAnOlderErrorObjectAsItsOwn) {
    using zan::com::ComPtr;
    const auto silent = ComPtr<IDispatch>(zan::com::MakeComObject<::ActionUndoRedo, SilentAction>().Get());
    const auto ours = ComPtr<IDispatch>(zan::com::ExportAction(std::make_shared<CountingAction>()).Get());
    ComPtr<IDispatch> hubkitServices;
    // Created without the bridge, because a wrong name or a missing argument cannot be expressed
    // through zan::HostServices.
    ASSERT_EQ(CoCreateInstance(CLSID_HostServices, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(hubkitServices.Put())),
              S_OK);
    const auto track = world->AddTrack("T", {{0, 0, 0}}, true);
    // HRESULT is a long and the record's Number an int32_t, so the codes are converted in one
    // place.
    const auto number = [](HRESULT hr) { return static_cast<std::int32_t>(hr); };
    struct Case {
        const char* Name;
        std::function<void()> Call;
        std::int32_t Number;
        std::string Source;
        std::optional<std::string> Description = std::nullopt;  // none: our own text
    };
    const Case cases[] = {
        {"an action's vtable call, its object silent", [&] { zan::com::ComAction(silent).Undo(); }, number(E_FAIL),
         "ActionUndoRedo"},
        {"an action's vtable call, its object ours", [&] { zan::com::ComAction(ours).Redo(); }, zan::rt::ObjectNotSet,
         "Zan", "Object variable not set"},
        {"a late-bound call the silent object refuses",
         [&] { zan::com::DispatchCaller(silent, "Hubkit").Call(L"Undo"); }, number(DISP_E_MEMBERNOTFOUND), "Hubkit"},
        {"a name HostServices does not know",
         [&] { zan::com::DispatchCaller(hubkitServices, "Hubkit").Call(L"Prepend"); }, number(DISP_E_UNKNOWNNAME),
         "Hubkit"},
        {"a call of HostServices an argument short",
         [&] { zan::com::DispatchCaller(hubkitServices, "Hubkit").Call(L"GetTrackName"); },
         number(DISP_E_BADPARAMCOUNT), "Hubkit"},
        {"a failing operation of HostServices",
         [&] {
             // Planted when the case runs and not when the table is built, so it cannot disturb
             // the cases before it.
             world->Calls().FailOn("GetTrackName", 1, {number(E_FAIL), "Vantor", "broken"});
             services->GetTrackName(track);
         },
         number(E_FAIL), "Vantor", "broken"},
        {"a failing creation",
         [&] {
             world->Calls().FailOn("CreateUndoStack", 1, {number(E_FAIL), "Vantor", "no stack"});
             bridge.CreateUndoStack();
         },
         number(E_FAIL), "Vantor", "no stack"},
        {"a creation outside any apartment",
         [&] {
             zan::testing::RunOnStackOf(1 << 20, [&] {
                 // Error objects belong to one thread. The one the loop leaves is out of sight on
                 // this thread, which has entered no apartment, so another has to be left here.
                 zan::testing::LeaveStaleErrorInfo();
                 bridge.CreateUndoStack();
             });
         },
         number(CO_E_NOTINITIALIZED), "Hubkit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Comes immediately before the call, so the old error object is what a careless reading
        // would find.
        zan::testing::LeaveStaleErrorInfo();
        const zan::ErrorRecord error = ErrorOf(c.Call);
        EXPECT_EQ(error.Number, c.Number);
        EXPECT_EQ(error.Source, c.Source);
        if (c.Description) {
            EXPECT_EQ(error.Description, *c.Description);
        } else {
            EXPECT_FALSE(error.Description.empty());
            // When the callee gives no details the wording is left open. It only has to exist and
            // to differ from the text of the stale error.
            EXPECT_NE(error.Description, zan::testing::kStaleDescription);
        }
    }
}

// Repeats every TEST_P above for each face and names the runs after it, so a failure shows at once
// which face broke.
INSTANTIATE_TEST_SUITE_P(Faces, FrameworkBridge, ::testing::ValuesIn(hubkit_test::kFaces),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
