// Counting, tracing and failing the plug-in's calls, across every services
// object and undo stack that the framework makes over one world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "errors/error_record.hpp"
#include "plugin/framework.hpp"
#include "tests/support/reference_worlds.hpp"

namespace {

using ::testing::ElementsAre;
using zan::testing::WorldWithTrack;

// Every test gets its own world, monitor and first services object, so counts and pending faults
// start afresh each time.
class CallMonitoring : public ::testing::Test {
protected:
    // The fixture must stay the first member, because the references and the services object below
    // are initialised from it in declaration order.
    WorldWithTrack fixture;
    host::World& world = *fixture.world;
    host::CallMonitor& calls = fixture.world->Calls();
    // This creation goes through the framework and is itself counted, so CreateHostServices stands
    // at 1 before a test body runs.
    std::shared_ptr<zan::HostServices> services = fixture.framework->CreateHostServices();

    // Runs the call and hands back the record of the ZanError it throws. If nothing is thrown the
    // result is an empty record, so comparing it with a filled one also catches a missing failure.
    // Other exception types pass through and fail the test.
    zan::ErrorRecord FailureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const zan::ZanError& error) {
            return error.Record();
        }
        return {};
    }
};

TEST_F(CallMonitoring, CountsAreSharedByAllServicesObjectsOfAWorld) {
    zan::Vector3 point{};
    services->GetTrackPoint(fixture.track, 0, point);
    auto fresh = fixture.framework->CreateHostServices();
    fresh->GetTrackPoint(fixture.track, 1, point);
    fresh->GetTrackName(fixture.track);

    EXPECT_EQ(calls.Count("GetTrackPoint"), 2);
    EXPECT_EQ(calls.Count("GetTrackName"), 1);
    EXPECT_EQ(calls.Count("CreateHostServices"), 2);
    EXPECT_EQ(calls.Count("CreatePolygon"), 0);
    // Five is two GetTrackPoint, one GetTrackName and two CreateHostServices, one of those from
    // the fixture and one for the fresh object.
    EXPECT_EQ(calls.TotalCount(), 5);

    calls.ResetCounts();
    EXPECT_EQ(calls.Count("GetTrackPoint"), 0);
}

TEST_F(CallMonitoring, FailedCallsAreCountedToo) {
    services->GetTrackName(fixture.track);
    EXPECT_THROW(services->GetTrackName(999), zan::ZanError);
    EXPECT_EQ(calls.Count("GetTrackName"), 2);
}

// A progress display reads this count from another thread while the host runs.
TEST_F(CallMonitoring, WatchedCountStartsWhenAskedAndOutlivesResets) {
    services->GetTrackName(fixture.track);
    // The watched count starts at zero here, so the call before it is left out. The next good call
    // and the throwing one make 2, and ResetCounts leaves that alone.
    const auto& names = calls.Watch("GetTrackName");
    services->GetTrackName(fixture.track);
    EXPECT_THROW(services->GetTrackName(999), zan::ZanError);
    calls.ResetCounts();
    services->GetTrackPointCount(fixture.track);

    EXPECT_EQ(names.load(), 2);
    // Asking again for the same name returns the same counter and does not restart it.
    EXPECT_EQ(&calls.Watch("GetTrackName"), &names);
    EXPECT_EQ(calls.Watch("GetTrackPointCount").load(), 0);
}

TEST_F(CallMonitoring, TraceShowsEachCallWithItsInputs) {
    // The fixture's services object already exists, so its creation does not show in the trace.
    calls.SetTracing(true);
    zan::Vector3 point{};
    // The point is an output here, so the expected trace lists just the track and the index.
    services->GetTrackPoint(fixture.track, 0, point);
    services->ScaleVector(point, 0.1);
    services->CreateGroup("Loop_2_Pols");
    std::int32_t kind = 1;
    services->ReportMessage("say \"hi\"", kind);
    // The inner call is an argument and must finish first, so CreatePolygon is traced before
    // AddPolygonVertex.
    services->AddPolygonVertex(services->CreatePolygon(), {1.5, -2, 1e300, 0, 0, 100});
    fixture.framework->CreateUndoStack()->GetUndoAction();

    const std::string track = std::to_string(fixture.track);
    // Handles come from one counter: the group takes the track's handle plus 1 and the polygon
    // plus 2. Creating another entity before the polygon would break the expected text.
    const std::string polygon = std::to_string(world.Tracks().back() + 2);  // after the group
    EXPECT_THAT(calls.Trace(),
                ElementsAre("GetTrackPoint(" + track + ", 0)", "ScaleVector((0, 0, 0), 0.1)",
                            "CreateGroup(\"Loop_2_Pols\")", "ReportMessage(\"say \\\"hi\\\"\", 1)", "CreatePolygon()",
                            "AddPolygonVertex(" + polygon + ", (1.5, -2, 1e+300, 0, 0, 100))", "CreateUndoStack()",
                            "GetUndoAction()"));
    // The trace is emptied first, so an empty result below proves that the untraced call added
    // nothing.
    calls.ClearTrace();
    calls.SetTracing(false);
    services->CreatePolygon();
    EXPECT_TRUE(calls.Trace().empty());
}

TEST_F(CallMonitoring, InjectedFailureHitsTheKthCallFromNow) {
    services->CreatePolygon();
    // The polygon made earlier does not use up the countdown: of the calls from here on, the first
    // succeeds and the second fails.
    calls.FailOn("CreatePolygon", 2);
    EXPECT_NO_THROW(services->CreatePolygon());
    const auto record = FailureOf([&] { services->CreatePolygon(); });
    // With no record given, the failure carries this general number and a text that names the
    // operation.
    EXPECT_EQ(record, (zan::ErrorRecord{static_cast<std::int32_t>(0x80004005u), "Vantor",
                                        "Injected failure in CreatePolygon"}));
    EXPECT_NO_THROW(services->CreatePolygon());  // a fault fires once
    // One call before the fault, one that passes, the failed one and one after it make 4.
    EXPECT_EQ(calls.Count("CreatePolygon"), 4);
}

// A session may name any operation; the host has none by these names.
TEST_F(CallMonitoring, NamesTheHostDoesNotHaveAreNeverCountedNorFailed) {
    // FailOn accepts an unknown name without complaint, and names are matched with regard to case.
    // Watch is stricter and throws.
    calls.FailOn("GetTrackNames", 1);
    calls.FailOn("getTrackName", 1);
    EXPECT_NO_THROW(services->GetTrackName(fixture.track));
    EXPECT_EQ(calls.Count("GetTrackNames"), 0);
    EXPECT_EQ(calls.Count("GetTrackName"), 1);
    EXPECT_THROW(calls.Watch("GetTrackNames"), std::invalid_argument);
}

TEST_F(CallMonitoring, InjectedFailureCarriesTheGivenRecordAndChangesNothing) {
    const auto group = services->CreateGroup("G");
    calls.FailOn("AddGroupToWorld", 1, {static_cast<std::int32_t>(0x8007000Eu), "Elsewhere", "No room"});
    const auto record = FailureOf([&] { services->AddGroupToWorld(group, 0); });
    EXPECT_EQ(record, (zan::ErrorRecord{static_cast<std::int32_t>(0x8007000Eu), "Elsewhere", "No room"}));
    // The fault strikes before the operation takes effect, so the group never enters the world.
    EXPECT_TRUE(world.GroupsInWorld().empty());
}

TEST_F(CallMonitoring, FaultsWaitAcrossServicesObjectsAndCanBeCleared) {
    calls.FailOn("GetTrackName", 2);
    calls.FailOn("IsTrackCyclic", 1);
    services->GetTrackName(fixture.track);
    auto fresh = fixture.framework->CreateHostServices();
    // The first call went through the other services object, so this is the second of the same
    // countdown.
    EXPECT_THROW(fresh->GetTrackName(fixture.track), zan::ZanError);
    // The IsTrackCyclic fault has not fired yet and is dropped here.
    calls.ClearFailures();
    EXPECT_NO_THROW(fresh->IsTrackCyclic(fixture.track));
}

TEST_F(CallMonitoring, UndoStackAndFrameworkCallsCanFail) {
    auto stack = fixture.framework->CreateUndoStack();
    calls.FailOn("PushAction", 1);
    struct Nothing : zan::ActionUndoRedo {
        void Undo() override {}
        void Redo() override {}
    };
    EXPECT_THROW(stack->PushAction(std::make_shared<Nothing>()), zan::ZanError);
    EXPECT_EQ(stack->GetUndoAction(), nullptr);  // nothing was pushed
    ASSERT_EQ(fixture.framework->UndoStacks().size(), 1u);
    EXPECT_EQ(fixture.framework->UndoStacks().front(), stack);

    calls.FailOn("CreateHostServices", 1);
    EXPECT_THROW(fixture.framework->CreateHostServices(), zan::ZanError);
}

TEST_F(CallMonitoring, InstalledFrameworkServesThePlugIn) {
    auto previous = zan::InstallFramework(fixture.framework);
    auto created = zan::CreateHostServicesObject();
    // The former framework is put back before the checks, so a failed check cannot leave this one
    // installed for later tests. The services object already made keeps working.
    zan::InstallFramework(previous);
    std::int32_t type = 0;
    zan::EntityHandle entity = 0;
    created->GetSelectedEntity(type, entity);
    EXPECT_EQ(type, host::kSelectionTrack);
    EXPECT_EQ(entity, fixture.track);
}

}  // namespace
