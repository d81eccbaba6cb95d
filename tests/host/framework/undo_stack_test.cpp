// The reference undo stack hands out actions as a host's undo list does.
#include <gtest/gtest.h>

#include "errors/error_record.hpp"
#include "host/framework/world.hpp"
#include "host/framework/reference_host.hpp"

namespace {

// Undoing or redoing it does nothing, as the tests look at which action the stack hands out. Over
// a world, the id is the handle of the step's group.
struct NamedAction : zan::ActionUndoRedo {
    explicit NamedAction(int id) : Id(id) {}
    void Undo() override {}
    void Redo() override {}
    int Id;
};

// Gives 0 for null and for an object of another type, so 0 reads as "nothing to hand out" and real
// ids must not be 0.
int IdOf(const zan::ObjectRef& object) {
    auto action = std::dynamic_pointer_cast<NamedAction>(object);
    return action ? action->Id : 0;
}

class UndoStackOrder : public ::testing::Test {
protected:
    host::ReferenceUndoStack stack;
    void Push(int id) { stack.PushAction(std::make_shared<NamedAction>(id)); }
    int Undo() { return IdOf(stack.GetUndoAction()); }
    int Redo() { return IdOf(stack.GetRedoAction()); }
};

TEST_F(UndoStackOrder, EmptySidesGiveNull) {
    EXPECT_EQ(stack.GetUndoAction(), nullptr);
    EXPECT_EQ(stack.GetRedoAction(), nullptr);
}

TEST_F(UndoStackOrder, UndoTakesTheLatestAndRedoGivesItBack) {
    Push(1);
    Push(2);
    EXPECT_EQ(Undo(), 2);
    EXPECT_EQ(Undo(), 1);
    // Asking an empty side changes nothing: both actions can still be redone, the last undone
    // first.
    EXPECT_EQ(Undo(), 0);
    EXPECT_EQ(Redo(), 1);
    EXPECT_EQ(Redo(), 2);
    EXPECT_EQ(Redo(), 0);
    EXPECT_EQ(Undo(), 2);
}

TEST_F(UndoStackOrder, PushForgetsWhatCouldBeRedone) {
    Push(1);
    Push(2);
    EXPECT_EQ(Undo(), 2);
    // Action 2 is waiting to be redone, and this push drops it. Undo then gives 3 and 1, which are
    // the two entries found on the redo side at the end.
    Push(3);
    EXPECT_EQ(Redo(), 0);
    EXPECT_EQ(Undo(), 3);
    EXPECT_EQ(Undo(), 1);
    ASSERT_EQ(stack.RedoSide().size(), 2u);
    EXPECT_TRUE(stack.UndoSide().empty());
}

TEST_F(UndoStackOrder, StackKeepsThePushedAction) {
    std::weak_ptr<NamedAction> watched;
    {
        auto action = std::make_shared<NamedAction>(7);
        // A weak pointer does not keep the action alive. Once the local shared pointer is gone,
        // the action survives only if the stack owns a share.
        watched = action;
        stack.PushAction(action);
    }
    EXPECT_FALSE(watched.expired());
}

TEST_F(UndoStackOrder, NullActionIsRefused) {
    try {
        stack.PushAction(nullptr);
        // Reached only when the push did not throw, as otherwise control is already in the
        // handler.
        ADD_FAILURE() << "null action accepted";
    } catch (const zan::ZanError& error) {
        EXPECT_EQ(error.Record().Number, static_cast<std::int32_t>(0x80004003u));
        EXPECT_EQ(error.Record().Source, "Vantor");
    }
    EXPECT_TRUE(stack.UndoSide().empty());
}

using zan::EntityHandle;

// Over a world, a step's groups go when its redo is dropped, and only then.
class UndoStackOverWorld : public ::testing::Test {
protected:
    // Declared before the stack, whose initialiser takes a share of it.
    std::shared_ptr<host::World> world = std::make_shared<host::World>();
    host::ReferenceUndoStack stack{world};
    // A step as the plug-in makes it: its group into the world, then the action.
    EntityHandle Step() {
        const EntityHandle group = world->CreateGroup("G");
        const EntityHandle polygon = world->CreatePolygon();
        world->AddPolygonVertex(polygon, {});
        world->AddPolygonToGroup(polygon, group);
        world->AddGroupToWorld(group, 0);
        // The action carries the group's handle as its id, which is how Undo below finds the group
        // to take out.
        stack.PushAction(std::make_shared<NamedAction>(group));
        return group;
    }
    // Does both halves of an undo: the stack hands out the action, then its group leaves the
    // world. Passing false skips the second half.
    void Undo(bool removes = true) {
        const int group = IdOf(stack.GetUndoAction());
        if (removes) world->RemoveGroupFromWorld(group);
    }
};

TEST_F(UndoStackOverWorld, DroppedRedoReleasesItsGroupsOutOfTheWorld) {
    const EntityHandle first = Step();
    const EntityHandle second = Step();
    Undo();
    EXPECT_TRUE(world->IsGroup(second));  // a redo can still bring it back
    // This push drops the redo of the second step, whose group is out of the world and is
    // released. The first step is still on the undo side, so its group stays.
    const EntityHandle third = Step();
    EXPECT_FALSE(world->IsGroup(second));
    EXPECT_TRUE(world->IsGroup(first));
    EXPECT_EQ(world->GroupsInWorld(), (std::vector<EntityHandle>{first, third}));
}

TEST_F(UndoStackOverWorld, GroupsStillInTheWorldStay) {
    const EntityHandle failed = Step();
    Undo(false);  // the plug-in's remove failed: the group stays in the world
    const EntityHandle layer = world->CreateGroup("Layer");
    world->AddGroupToWorld(layer, 0);  // the user's, taken by the next step
    world->RemoveGroupFromWorld(layer);
    // Drops the redo of the failed step. Its group is still in the world and so is kept, and the
    // layer is kept although it is out of the world.
    Step();
    EXPECT_TRUE(world->GetGroup(failed).InWorld);
    EXPECT_TRUE(world->IsGroup(layer));
}

}  // namespace
