// The reference host: the framework's host services, undo stack and framework
// over one shared World, for the tests, the command-line tool and the
// Windows stand-in of the framework library.
//
//   auto world = std::make_shared<host::World>();
//   auto track = world->AddTrack("Loop", points, true);
//   world->Select(host::kSelectionTrack, track);
//   auto framework = std::make_shared<host::ReferenceFramework>(world);
//   zan::InstallFramework(framework);
//   ... world->GroupsInWorld(), world->Calls().Count("GetTrackPoint"),
//       world->Calls().FailOn("CreatePolygon", 2), framework->UndoStacks() ...
//
// Every call of a services object or undo stack goes through the world's
// CallMonitor (counted, traced, maybe failed) under its operation's name.
// Failures of the host itself are zan::ZanError with an HRESULT, source
// "Vantor" and a description that starts with the operation's name.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "contract/framework.hpp"
#include "contract/host_services.hpp"
#include "host/framework/world.hpp"

namespace host {

class ReferenceHostServices : public zan::HostServices {
public:
    explicit ReferenceHostServices(std::shared_ptr<World> world);

    using ObjectRef = zan::ObjectRef;
    using Vector3 = zan::Vector3;
    using Vector4 = zan::Vector4;
    using VertexRecord = zan::VertexRecord;
#define ZAN_HOST_OPERATION(Name, Result, Parameters, Arguments) Result Name Parameters override;
#include "contract/host_operations.def"
#undef ZAN_HOST_OPERATION

    World& GetWorld() { return *world_; }

private:
    template <class Body, class... Args>
    decltype(auto) Call(HostOperation operation, Body&& body, const Args&... args);

    std::shared_ptr<World> world_;
};

// Undo on the left, redo on the right: PushAction empties the redo side;
// GetUndoAction hands out the latest action and moves it to the redo side,
// GetRedoAction the reverse; both give null when their side is empty.
//
// Over a world, each step notes the groups first added to the world since the
// step before (the plug-in adds its group, then pushes the action). When
// PushAction drops the redo side, the groups of those steps still out of the
// world can never come back: the world releases them.
class ReferenceUndoStack : public zan::UndoStack {
public:
    // With a world, calls go through its CallMonitor ("PushAction", ...).
    explicit ReferenceUndoStack(std::shared_ptr<World> world = nullptr);

    void PushAction(std::shared_ptr<zan::ActionUndoRedo> action) override;  // null fails with E_POINTER
    zan::ObjectRef GetUndoAction() override;
    zan::ObjectRef GetRedoAction() override;

    // Oldest first; the back is what the next undo or redo concerns.
    const std::vector<std::shared_ptr<zan::ActionUndoRedo>>& UndoSide() const { return undo_; }
    const std::vector<std::shared_ptr<zan::ActionUndoRedo>>& RedoSide() const { return redo_; }

private:
    using Actions = std::vector<std::shared_ptr<zan::ActionUndoRedo>>;
    // A side's steps' groups one after another, and how many each step has:
    // no allocation a step.
    struct StepGroups {
        std::vector<EntityHandle> Groups;
        std::vector<std::size_t> Counts;
        // Appends a step's groups; on a refused allocation nothing changes.
        void Push(std::span<const EntityHandle> groups);
    };
    static zan::ObjectRef MoveTop(Actions& from, StepGroups& fromGroups, Actions& to, StepGroups& toGroups);

    std::shared_ptr<World> world_;
    Actions undo_;
    Actions redo_;
    StepGroups undoGroups_;
    StepGroups redoGroups_;
};

// Makes services objects and undo stacks over one world and keeps the undo
// stacks it made, so that a test can look at what the plug-in pushed. Its
// creations go through the world's CallMonitor too ("CreateHostServices",
// "CreateUndoStack"), so they can be counted and failed.
class ReferenceFramework : public zan::Framework {
public:
    explicit ReferenceFramework(std::shared_ptr<World> world);

    std::shared_ptr<zan::HostServices> CreateHostServices() override;
    std::shared_ptr<zan::UndoStack> CreateUndoStack() override;

    const std::shared_ptr<World>& GetWorld() const { return world_; }
    const std::vector<std::shared_ptr<ReferenceUndoStack>>& UndoStacks() const { return undoStacks_; }

private:
    std::shared_ptr<World> world_;
    std::vector<std::shared_ptr<ReferenceUndoStack>> undoStacks_;
};

}  // namespace host
