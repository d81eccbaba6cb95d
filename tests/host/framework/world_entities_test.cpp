// The world as the plug-in sees it through the host services: tracks,
// groups, polygons and their vertices, the world's contents and what the
// plug-in reports; and the host's failures for handles it does not know.
#include <cmath>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "errors/error_record.hpp"
#include "tests/support/reference_worlds.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using zan::EntityHandle;
using zan::Vector3;
using zan::Vector4;
using zan::VertexRecord;

// Tests act through the services and look at the result in the world behind them, which both
// members share. The world must be declared first, as the services are built from it.
class HostWorld : public ::testing::Test {
protected:
    std::shared_ptr<host::World> world = std::make_shared<host::World>();
    host::ReferenceHostServices services{world};

    // Builds a polygon with one vertex for each corner and leaves it open, so a test decides
    // itself whether to complete it. The corner fills the first three values of the record, and
    // the other three are the same for every vertex.
    EntityHandle Polygon(std::initializer_list<Vector3> corners) {
        const EntityHandle polygon = services.CreatePolygon();
        for (const auto& c : corners) services.AddPolygonVertex(polygon, {c[0], c[1], c[2], 0.0, 0.0, 100.0});
        return polygon;
    }
    // Starts from nines, so a plane of zeros can only come from the services having written it.
    Vector4 Plane(EntityHandle polygon) {
        Vector4 plane{9, 9, 9, 9};
        services.GetPolygonVector4(polygon, plane);
        return plane;
    }
};

TEST_F(HostWorld, TrackReadsBackThroughTheServices) {
    const EntityHandle track = world->AddTrack("Loop", zan::testing::UnitSquare(), true);
    const EntityHandle open = world->AddTrack("", {{1, 2, 3}}, false);

    EXPECT_EQ(services.GetTrackName(track), "Loop");
    // The answer is an integer flag, so the test asks for nonzero and not for a particular value.
    EXPECT_NE(services.IsTrackCyclic(track), 0);
    EXPECT_EQ(services.IsTrackCyclic(open), 0);
    EXPECT_EQ(services.GetTrackName(open), "");
    ASSERT_EQ(services.GetTrackPointCount(track), 4);
    Vector3 point{};
    // Point indexes start at 0, so index 2 is the third corner of the square.
    services.GetTrackPoint(track, 2, point);
    EXPECT_EQ(point, (Vector3{1, 1, 0}));
    EXPECT_EQ(world->Tracks(), (std::vector<EntityHandle>{track, open}));
    EXPECT_EQ(world->FindTrack("Loop"), track);
    // An unknown name is no failure here. It gives 0, which is never the handle of an entity.
    EXPECT_EQ(world->FindTrack("nothing"), 0);
}

TEST_F(HostWorld, HandlesComeFromOneCounterAndNeverZero) {
    const EntityHandle track = world->AddTrack("T", {}, true);
    const EntityHandle group = services.CreateGroup("G");
    const EntityHandle polygon = services.CreatePolygon();
    services.AddPolygonVertex(polygon, {});
    const auto vertex = services.GetFirstPolygonVertex(polygon);
    const std::vector<EntityHandle> handles{world->RootGroup(), track, group, polygon, vertex};
    // Each handle must be greater than the one before, in order of creation. With the first, the
    // root group's, above zero, all of them are.
    for (std::size_t i = 1; i < handles.size(); ++i) EXPECT_GT(handles[i], handles[i - 1]);
    EXPECT_GT(handles.front(), 0);
}

// A triangle's handles stay in the polygon, a longer polygon's move out:
// both keep the order and the records.
TEST_F(HostWorld, VerticesKeepTheirOrderRecordAndFourValues) {
    for (const double corners : {3, 5}) {
        const EntityHandle polygon = services.CreatePolygon();
        // The first value of each record is the vertex's number, so a vertex out of place shows in
        // the check below.
        for (double x = 0; x < corners; ++x) services.AddPolygonVertex(polygon, {x, 1, 2, 3, 4, 5});
        std::vector<zan::VertexHandle> order;
        // The usual walk over a polygon: a first vertex, then the next one until 0 marks the end.
        for (auto v = services.GetFirstPolygonVertex(polygon); v != 0; v = services.GetNextPolygonVertex(v))
            order.push_back(v);
        // This has to stop the test on failure, because order[2] is used below.
        ASSERT_EQ(order.size(), corners);
        for (std::size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(world->GetVertex(order[k]).Record, (VertexRecord{static_cast<double>(k), 1, 2, 3, 4, 5}));

        // Setting the four values must leave the order of the vertices as it was.
        services.SetVertexVector4(order[2], {1, 2, 3, 4});
        EXPECT_EQ(world->GetVertex(order[2]).Vector4, (Vector4{1, 2, 3, 4}));
        EXPECT_THAT(world->GetPolygon(polygon).Vertices, ElementsAreArray(order));
    }
}

TEST_F(HostWorld, EmptyPolygonHasNoFirstVertex) {
    // 0 is also what ends the walk, so a loop over an empty polygon runs zero times.
    EXPECT_EQ(services.GetFirstPolygonVertex(services.CreatePolygon()), 0);
}

TEST_F(HostWorld, CompletePolygonGivesItsPlane) {
    // The plane is the unit normal followed by its dot product with a corner. The edges (1, 0, 0)
    // and (0, 1, 0) give the normal (0, 0, 1), and a corner at height 2 gives 2.
    const EntityHandle ccw = Polygon({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}});
    // The same corners in the opposite order turn the normal round, and the fourth value changes
    // its sign with it.
    const EntityHandle cw = Polygon({{0, 0, 2}, {0, 1, 2}, {1, 0, 2}});
    // The sides are 3 long, so the normal comes out as (1, 0, 0) only if it is scaled to unit
    // length. The face lies in x = 0, hence the fourth value 0.
    const EntityHandle tilted = Polygon({{0, 0, 0}, {0, 3, 0}, {0, 3, 3}, {0, 0, 3}});
    for (EntityHandle p : {ccw, cw, tilted}) services.CompletePolygon(p);

    EXPECT_EQ(Plane(ccw), (Vector4{0, 0, 1, 2}));
    EXPECT_EQ(Plane(cw), (Vector4{0, 0, -1, -2}));
    EXPECT_EQ(Plane(tilted), (Vector4{1, 0, 0, 0}));
    EXPECT_TRUE(world->GetPolygon(ccw).Completed);
}

TEST_F(HostWorld, DegeneratePolygonsGetAZeroPlane) {
    const double nan = std::nan("");
    // None of these yields a normal: the corners lie on a line or a point, are fewer than three,
    // or hold a NaN. Completing them still succeeds and writes zeros, so callers get no exception
    // to tell them.
    const EntityHandle cases[] = {
        Polygon({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}),  // collinear
        Polygon({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}),  // one point
        Polygon({{0, 0, 0}, {1, 0, 0}}),
        Polygon({}),
        Polygon({{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
    };
    for (EntityHandle p : cases) {
        services.CompletePolygon(p);
        EXPECT_EQ(Plane(p), (Vector4{0, 0, 0, 0})) << "polygon " << p;
    }
}

TEST_F(HostWorld, CompletedPolygonTakesNoMoreVertices) {
    const EntityHandle polygon = Polygon({{0, 0, 0}});
    // A single corner is enough to complete a polygon, and completing it closes it for good even
    // though it has no real plane.
    services.CompletePolygon(polygon);
    EXPECT_THROW(services.AddPolygonVertex(polygon, {}), zan::ZanError);
}

TEST_F(HostWorld, GroupsAreListedInTheOrderTheyWereAdded) {
    const EntityHandle a = services.CreateGroup("A");
    const EntityHandle b = services.CreateGroup("B");
    const EntityHandle c = services.CreateGroup("C");
    // Creating a group does not put it into the world. That takes a separate AddGroupToWorld.
    EXPECT_TRUE(world->GroupsInWorld().empty());
    // Groups are added in another order than they were created, so the listing cannot pass by
    // following handles. Parent 0 stands for the root group, as the last check shows.
    services.AddGroupToWorld(b, 0);
    services.AddGroupToWorld(a, 0);
    services.AddGroupToWorld(c, 0);
    EXPECT_THAT(world->GroupsInWorld(), ElementsAre(b, a, c));
    EXPECT_EQ(world->GetGroup(b).Parent, world->RootGroup());
}

TEST_F(HostWorld, RemovedGroupComesBackInItsPlaceUnderTheRoot) {
    const EntityHandle a = services.CreateGroup("A");
    const EntityHandle b = services.CreateGroup("B");
    services.AddGroupToWorld(a, 0);
    services.AddGroupToWorld(b, 0);

    services.RemoveGroupFromWorld(a);
    EXPECT_THAT(world->GroupsInWorld(), ElementsAre(b));
    EXPECT_FALSE(world->GetGroup(a).InWorld);

    // The group returns ahead of b, where it stood before, and is not appended as a new one would
    // be. An undo followed by a redo thus keeps the listing's order.
    services.RestoreGroupToWorld(a, 0);
    EXPECT_THAT(world->GroupsInWorld(), ElementsAre(a, b));
    EXPECT_EQ(world->GetGroup(a).Parent, world->RootGroup());

    services.RemoveGroupFromWorld(a);
    // Naming the root group explicitly has the same effect as passing 0.
    services.RestoreGroupToWorld(a, world->RootGroup());
    EXPECT_EQ(world->GetGroup(a).Parent, world->RootGroup());
}

// A released group takes its polygons and vertices along: none of their
// handles names anything after, and new entities get new handles.
TEST_F(HostWorld, ReleasedGroupTakesItsPolygonsAndVerticesAlong) {
    const EntityHandle kept = services.CreateGroup("Kept");
    const EntityHandle group = services.CreateGroup("G");
    const EntityHandle polygon = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const auto vertex = services.GetFirstPolygonVertex(polygon);
    services.AddPolygonToGroup(polygon, group);
    services.AddGroupToWorld(kept, 0);
    services.AddGroupToWorld(group, 0);
    // The group must leave the world first, since ReleaseGroup refuses one that is still in it.
    services.RemoveGroupFromWorld(group);

    world->ReleaseGroup(group);
    EXPECT_FALSE(world->IsGroup(group));
    EXPECT_FALSE(world->IsPolygon(polygon));
    EXPECT_FALSE(world->IsVertex(vertex));
    EXPECT_THROW(services.GetFirstPolygonVertex(polygon), zan::ZanError);
    // The other group shows that the release touches nothing outside the released one.
    EXPECT_THAT(world->GroupsInWorld(), ElementsAre(kept));

    const EntityHandle next = services.CreatePolygon();
    // Handles are not used again, so an old handle cannot come to name a new entity.
    EXPECT_GT(next, vertex);
    EXPECT_TRUE(world->GetPolygon(next).Vertices.empty());
    EXPECT_EQ(world->GetGroup(kept).Name, "Kept");
}

TEST_F(HostWorld, OnlyAGroupOutOfTheWorldIsReleased) {
    const EntityHandle group = services.CreateGroup("G");
    services.AddGroupToWorld(group, 0);
    // Three refusals follow: a group in the world, the root group, and a handle that names a
    // track. None of them may disturb what the world holds.
    EXPECT_THROW(world->ReleaseGroup(group), zan::ZanError);
    EXPECT_THROW(world->ReleaseGroup(world->RootGroup()), zan::ZanError);
    EXPECT_THROW(world->ReleaseGroup(world->AddTrack("T", {}, true)), zan::ZanError);
    EXPECT_THAT(world->GroupsInWorld(), ElementsAre(group));
}

// Handles past many pages of released entities still name what they did.
TEST_F(HostWorld, HandlesStayTrueAcrossReleasedPages) {
    const EntityHandle track = world->AddTrack("T", {{1, 2, 3}}, true);
    std::vector<EntityHandle> polygons;
    // Each round uses five handles, for a group, a polygon and three vertices, so the loop goes
    // through 15000.
    for (int round = 0; round < 3000; ++round) {
        const EntityHandle group = services.CreateGroup("G");
        const EntityHandle polygon = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        services.AddPolygonToGroup(polygon, group);
        // Rounds 0, 1000 and 2000 keep their polygon, which leaves live entities scattered among
        // the released ones.
        if (round % 1000 == 0) {
            polygons.push_back(polygon);
            continue;
        }
        // No removal is needed before this, because the group was never added to the world.
        world->ReleaseGroup(group);
    }
    EXPECT_EQ(world->GetTrack(track).Points.front(), (Vector3{1, 2, 3}));
    for (EntityHandle polygon : polygons) EXPECT_EQ(world->GetPolygon(polygon).Vertices.size(), 3u);
}

TEST_F(HostWorld, PolygonsJoinTheirGroupInOrder) {
    const EntityHandle group = services.CreateGroup("G_2_Pols");
    const EntityHandle first = Polygon({});
    const EntityHandle second = Polygon({});
    // The second polygon joins first, so the list must follow the order of joining and not that of
    // the handles. Empty, uncompleted polygons are accepted.
    services.AddPolygonToGroup(second, group);
    services.AddPolygonToGroup(first, group);
    EXPECT_THAT(world->GetGroup(group).Polygons, ElementsAre(second, first));
    EXPECT_EQ(world->GetGroup(group).Name, "G_2_Pols");
    EXPECT_FALSE(world->GetGroup(group).InWorld);
}

TEST_F(HostWorld, SelectionLocaleAndReportsReachTheWorld) {
    // Both outputs start at 99, so the zeros below show that the call writes them even when
    // nothing is selected.
    std::int32_t type = 99;
    EntityHandle entity = 99;
    services.GetSelectedEntity(type, entity);
    EXPECT_EQ(type, host::kSelectionNone);
    EXPECT_EQ(entity, 0);

    // No entity has the handle 42 here, and the selection is not checked against the world.
    world->Select(host::kSelectionTrack, 42);  // kept as given
    services.GetSelectedEntity(type, entity);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(entity, 42);

    EXPECT_EQ(services.GetApplicationLCID(), 1033);
    world->SetLcid(1031);
    EXPECT_EQ(services.GetApplicationLCID(), 1031);

    std::int32_t kind = 1;
    services.ReportMessage("hello", kind);
    services.ReportErrorInfo(91, "Object variable not set", "Zan.clsPlugin.IPlug_Undo");
    services.NotifyWorldChanged();
    services.RegisterUndoStep(4);
    EXPECT_THAT(world->Messages(), ElementsAre(host::ReportedMessage{"hello", 1}));
    EXPECT_THAT(world->Errors(),
                ElementsAre(host::ReportedError{91, "Object variable not set", "Zan.clsPlugin.IPlug_Undo"}));
    // Changes are only counted, while messages, errors and undo steps are kept with their values.
    EXPECT_EQ(world->WorldChanges(), 1);
    EXPECT_THAT(world->UndoSteps(), ElementsAre(4));

    auto hostObject = std::make_shared<zan::Object>();
    services.AttachHost(hostObject);
    EXPECT_EQ(world->AttachedHost(), hostObject);
}

// Each call on a handle that is unknown, of the wrong kind or in the wrong
// state fails as a real host's call would.
TEST_F(HostWorld, BadHandlesFailWithTheHostsError) {
    const EntityHandle track = world->AddTrack("T", {{0, 0, 0}}, true);
    const EntityHandle group = services.CreateGroup("G");
    const EntityHandle polygon = services.CreatePolygon();
    // Far above the few handles given out in this test, so it names nothing.
    const EntityHandle unknown = 777;
    struct Case {
        // The name must appear in the error's description, followed by a colon. The last field is
        // any text that the description must also hold, be it a handle or the reason.
        const char* call;
        std::function<void()> run;
        std::string handle;
    };
    // These serve as arguments for the calls below, which capture them by reference.
    Vector3 v{};
    Vector4 record{};
    // The cases share one world and run in order. The polygon is the last entity made, so polygon
    // + 1 is not yet given out. Adding the group under an unknown parent must leave it outside the
    // world, or the later RemoveGroupFromWorld case would succeed.
    const Case cases[] = {
        {"GetTrackName", [&] { services.GetTrackName(unknown); }, "777"},
        {"IsTrackCyclic", [&] { services.IsTrackCyclic(group); }, "is a group, not a track"},
        {"GetTrackPointCount", [&] { services.GetTrackPointCount(0); }, "0"},
        {"GetTrackPoint", [&] { services.GetTrackPoint(track, 1, v); }, "no point 1"},
        {"GetTrackPoint", [&] { services.GetTrackPoint(track, -1, v); }, "no point -1"},
        {"AddPolygonVertex", [&] { services.AddPolygonVertex(track, {}); }, "is a track, not a polygon"},
        {"CompletePolygon", [&] { services.CompletePolygon(unknown); }, "777"},
        {"CompletePolygon", [&] { services.CompletePolygon(polygon + 1); }, "names no polygon"},  // the next handle
        {"GetFirstPolygonVertex", [&] { services.GetFirstPolygonVertex(-1); }, "names no polygon"},
        {"GetPolygonVector4", [&] { services.GetPolygonVector4(group, record); }, "not a polygon"},
        {"GetFirstPolygonVertex", [&] { services.GetFirstPolygonVertex(unknown); }, "777"},
        {"GetNextPolygonVertex", [&] { services.GetNextPolygonVertex(polygon); }, "not a vertex"},
        {"SetVertexVector4", [&] { services.SetVertexVector4(unknown, record); }, "777"},
        {"AddPolygonToGroup", [&] { services.AddPolygonToGroup(polygon, track); }, "not a group"},
        {"AddGroupToWorld", [&] { services.AddGroupToWorld(polygon, 0); }, "not a group"},
        {"AddGroupToWorld", [&] { services.AddGroupToWorld(group, unknown); }, "777"},
        {"AddGroupToWorld", [&] { services.AddGroupToWorld(world->RootGroup(), 0); }, "root group"},
        {"RemoveGroupFromWorld", [&] { services.RemoveGroupFromWorld(group); }, "is not in the world"},
        {"RestoreGroupToWorld", [&] { services.RestoreGroupToWorld(unknown, 0); }, "777"},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            // Records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << c.call << " did not fail";
        } catch (const zan::ZanError& error) {
            // Each kind of bad handle or state gives this same number. Only the description tells
            // them apart.
            EXPECT_EQ(error.Record().Number, static_cast<std::int32_t>(0x80070057u)) << c.call;
            EXPECT_EQ(error.Record().Source, "Vantor") << c.call;
            EXPECT_THAT(error.Record().Description, HasSubstr(std::string(c.call) + ": ")) << c.call;
            EXPECT_THAT(error.Record().Description, HasSubstr(c.handle)) << c.call;
        }
    }
}

TEST_F(HostWorld, GroupCannotBeAddedTwiceNorAPolygonJoinTwoGroups) {
    const EntityHandle group = services.CreateGroup("G");
    const EntityHandle other = services.CreateGroup("H");
    const EntityHandle polygon = services.CreatePolygon();
    services.AddGroupToWorld(group, 0);
    EXPECT_THROW(services.AddGroupToWorld(group, 0), zan::ZanError);
    // Restoring is held to the same rule as adding: a group already in the world is refused.
    EXPECT_THROW(services.RestoreGroupToWorld(group, 0), zan::ZanError);
    // A group still takes polygons after it has entered the world.
    services.AddPolygonToGroup(polygon, group);
    EXPECT_THROW(services.AddPolygonToGroup(polygon, other), zan::ZanError);
    // The refused join must leave no trace in the second group.
    EXPECT_TRUE(world->GetGroup(other).Polygons.empty());
}

}  // namespace
