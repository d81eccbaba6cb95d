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
#include <vector>

#include "contract/host_services.hpp"
#include "host/framework/world.hpp"
#include "plugin/framework.hpp"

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
    static zan::ObjectRef MoveTop(std::vector<std::shared_ptr<zan::ActionUndoRedo>>& from,
                                  std::vector<std::shared_ptr<zan::ActionUndoRedo>>& to);

    std::shared_ptr<World> world_;
    std::vector<std::shared_ptr<zan::ActionUndoRedo>> undo_;
    std::vector<std::shared_ptr<zan::ActionUndoRedo>> redo_;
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
