/*
 * Attaches the plug-in and counts its undoable steps on the editor's side. The public calls on
 * those counts first take in what the world has registered since the last look.
 */
#include "host/editor/host_application.hpp"

namespace host {

HostApplication::HostApplication(std::shared_ptr<World> world, std::int32_t pluginIndex)
    : world_(std::move(world)), plugin_(LoadPlugin(world_)) {
    plugin_->SetHost(application_);
    plugin_->Caption();
    plugin_->ViewMenuEntry();
    plugin_->PlaceToolbar();
    plugin_->SetPluginIndex(pluginIndex);
    plugin_->SetRootGroup(world_->RootGroup());
}

// Steps the plug-in registered since the last look: a new step empties the redo side.
void HostApplication::TakeNewSteps() {
    const std::size_t steps = world_->UndoStepCount();
    if (steps == stepsSeen_) return;
    // With 3 steps seen and 5 registered, the undo side grows by 2.
    undoCount_ += steps - stepsSeen_;
    redoCount_ = 0;
    stepsSeen_ = steps;
}

void HostApplication::Undo() {
    TakeNewSteps();
    plugin_->Undo();
    // Not reached when the plug-in's call throws; at zero nothing moves, so the unsigned count
    // cannot wrap.
    if (undoCount_ > 0) --undoCount_, ++redoCount_;
}

void HostApplication::Redo() {
    TakeNewSteps();
    plugin_->Redo();
    if (redoCount_ > 0) --redoCount_, ++undoCount_;
}

std::size_t HostApplication::UndoCount() {
    TakeNewSteps();
    return undoCount_;
}

std::size_t HostApplication::RedoCount() {
    TakeNewSteps();
    return redoCount_;
}

}  // namespace host
