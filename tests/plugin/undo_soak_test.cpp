// One long editor session against the reference host: random clicks, undos,
// redos, locale, root-group and selection changes, each step checked against
// a model of the world and of both undo lists (the plug-in's stack and the
// editor's); then the process's heap measured over cycles of them. The
// plug-in is loaded as this platform's editor loads it: natively the object
// itself, on Windows Zan.dll over COM.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <random>

#include "host/editor/host_application.hpp"
#include "host/framework/reference_host.hpp"
#include "plugin/framework.hpp"
#include "tests/support/framework_faces.hpp"
#include "tests/support/heap_in_use.hpp"
#include "tests/support/outlines.hpp"

namespace zan {
namespace {

constexpr int kSoakSteps = 10000;

struct ModelGroup {
    bool inWorld = true;
    EntityHandle parent = 0;
    const ActionUndoRedo* action = nullptr;  // what its click pushed
};

class UndoSoak : public ::testing::Test {
protected:
    UndoSoak() {
        dart_ = world_->AddTrack("Dart", testing::Dart().points, true);
        six_ = world_->AddTrack("Six", testing::SixPointOutline().points, true);
        open_ = world_->AddTrack("Open", testing::Square().points, false);
        layer_ = world_->CreateGroup("Layer");
        world_->AddGroupToWorld(layer_, 0);
        order_.push_back(layer_);
        groups_[layer_] = {true, world_->RootGroup()};
        world_->Select(host::kSelectionTrack, dart_);
        app_ = std::make_unique<host::HostApplication>(world_, 2);
        app_->Plugin().WatchMessageBoxes([this](const host::ShownMessageBox& box) { boxes_.push_back(box.Text); });
        root_ = world_->RootGroup();
    }
    ~UndoSoak() override {
        app_.reset();
        InstallFramework(previous_);
    }

    // The plug-in's undo stack as the framework holds it: the one it made.
    const host::ReferenceUndoStack& PluginStack() { return *testing::LoadedPluginFramework()->UndoStacks().back(); }
    static std::vector<const ActionUndoRedo*> ActionsOf(const std::vector<std::shared_ptr<ActionUndoRedo>>& side) {
        std::vector<const ActionUndoRedo*> actions;
        for (const auto& action : side) actions.push_back(action.get());
        return actions;
    }
    // The actions that the clicks of `groups` pushed.
    std::vector<const ActionUndoRedo*> ActionsOf(const std::vector<EntityHandle>& groups) {
        std::vector<const ActionUndoRedo*> actions;
        for (const EntityHandle group : groups) actions.push_back(groups_.at(group).action);
        return actions;
    }

    void Click() {
        const bool converts = selection_ == dart_ || selection_ == six_;
        const std::size_t boxesBefore = boxes_.size();
        app_->Plugin().ClickButton();
        if (!converts) {
            ASSERT_EQ(boxes_.size(), boxesBefore + 1);
            return;
        }
        const EntityHandle group = world_->GroupsInWorld().back();
        ASSERT_FALSE(groups_.contains(group));
        const std::size_t points = world_->GetTrack(selection_).Points.size();
        ASSERT_EQ(world_->GetGroup(group).Polygons.size(), 2 * (points - 2));
        order_.push_back(group);
        groups_[group] = {true, world_->RootGroup(), PluginStack().UndoSide().back().get()};
        undo_.push_back(group);
        redo_.clear();
        ++editorUndo_;
        editorRedo_ = 0;
    }

    // The host's undo or redo: the plug-in's call and the editor's own list.
    void Step(bool undo) {
        auto& from = undo ? undo_ : redo_;
        auto& to = undo ? redo_ : undo_;
        try {
            undo ? app_->Undo() : app_->Redo();
        } catch (const host::PluginCallFailed& failure) {
            ASSERT_TRUE(from.empty()) << "the step failed: " << failure.Error().Description;
            ASSERT_EQ(failure.Error().Number, rt::ObjectNotSet);
            return;
        }
        ASSERT_FALSE(from.empty());
        const EntityHandle group = from.back();
        from.pop_back();
        to.push_back(group);
        ModelGroup& moved = groups_[group];
        moved.inWorld = !undo;
        if (!undo) moved.parent = rootSet_ == 0 ? world_->RootGroup() : rootSet_;
        std::size_t& editorFrom = undo ? editorUndo_ : editorRedo_;
        std::size_t& editorTo = undo ? editorRedo_ : editorUndo_;
        if (editorFrom > 0) --editorFrom, ++editorTo;
    }

    void Check(int step) {
        std::vector<EntityHandle> inWorld;
        for (EntityHandle group : order_)
            if (groups_[group].inWorld) inWorld.push_back(group);
        ASSERT_EQ(world_->GroupsInWorld(), inWorld) << "step " << step;
        for (EntityHandle group : inWorld)
            ASSERT_EQ(world_->GetGroup(group).Parent, groups_[group].parent) << "step " << step;
        ASSERT_EQ(ActionsOf(PluginStack().UndoSide()), ActionsOf(undo_)) << "step " << step;
        ASSERT_EQ(ActionsOf(PluginStack().RedoSide()), ActionsOf(redo_)) << "step " << step;
        ASSERT_EQ(app_->UndoCount(), editorUndo_) << "step " << step;
        ASSERT_EQ(app_->RedoCount(), editorRedo_) << "step " << step;
        ASSERT_TRUE(world_->Errors().empty()) << "step " << step;
    }

    void RandomStep(std::mt19937& random) {
        const int pick = std::uniform_int_distribution<int>(0, 99)(random);
        if (pick < 30) {
            Click();
        } else if (pick < 50) {
            Step(true);
        } else if (pick < 65) {
            Step(false);
        } else if (pick < 75) {
            const std::int32_t lcids[] = {1033, 407, 1031};
            const std::int32_t lcid = lcids[std::uniform_int_distribution<int>(0, 2)(random)];
            app_->Plugin().SetApplicationLCID(lcid);
            const std::string caption = lcid == 407 ? "999999" : "Meshpatch";
            ASSERT_EQ(app_->Plugin().Caption(), caption);
            ASSERT_EQ(app_->Plugin().ButtonToolTip(), caption);
        } else if (pick < 85) {
            const EntityHandle roots[] = {0, world_->RootGroup(), layer_};
            rootSet_ = roots[std::uniform_int_distribution<int>(0, 2)(random)];
            app_->Plugin().SetRootGroup(rootSet_);
        } else {
            const EntityHandle choices[] = {dart_, six_, open_, layer_, 0};
            selection_ = choices[std::uniform_int_distribution<int>(0, 4)(random)];
            if (selection_ == layer_)
                world_->Select(host::kSelectionGroup, layer_);
            else if (selection_ == 0)
                world_->ClearSelection();
            else
                world_->Select(host::kSelectionTrack, selection_);
        }
    }

    std::shared_ptr<Framework> previous_ = InstallFramework(nullptr);
    std::shared_ptr<host::World> world_ = std::make_shared<host::World>();
    EntityHandle dart_ = 0, six_ = 0, open_ = 0, layer_ = 0, root_ = 0;
    EntityHandle selection_ = 0;
    EntityHandle rootSet_ = 0;
    std::unique_ptr<host::HostApplication> app_;
    std::vector<std::string> boxes_;
    std::vector<EntityHandle> order_;  // groups by first addition, as the world keeps them
    std::map<EntityHandle, ModelGroup> groups_;
    std::vector<EntityHandle> undo_, redo_;  // the plug-in's stack, oldest first
    std::size_t editorUndo_ = 0, editorRedo_ = 0;
};

TEST_F(UndoSoak, TenThousandRandomStepsKeepWorldAndBothUndoListsAsTheModelSays) {
    selection_ = dart_;
    rootSet_ = root_;
    std::mt19937 random(20261218);
    for (int step = 1; step <= kSoakSteps; ++step) {
        ASSERT_NO_FATAL_FAILURE(RandomStep(random));
        ASSERT_NO_FATAL_FAILURE(Check(step));
    }

    // Memory: undo, redo and the settings alone hold the heap level; a cycle
    // with a click grows it by no more than the world's own entities of one
    // conversion (a group of the dart's four polygons and their vertices).
    if (testing::HeapBytesInUse() == 0) {
        std::cout << "undo soak: " << kSoakSteps << " steps; the heap is not measured, this allocator does not tell\n";
        return;
    }
    world_->Select(host::kSelectionTrack, dart_);
    selection_ = dart_;
    const auto cycle = [&](bool click) {
        if (click) Click();
        Step(true);
        Step(false);
        app_->Plugin().SetApplicationLCID(407);
        app_->Plugin().SetApplicationLCID(1033);
        app_->Plugin().SetRootGroup(layer_);
        app_->Plugin().SetRootGroup(0);
    };
    const auto worldOwn = [&] {
        const EntityHandle group = world_->CreateGroup("Dart_2_Pols");
        for (int p = 0; p < 4; ++p) {
            const EntityHandle polygon = world_->CreatePolygon();
            for (int v = 0; v < 3; ++v) world_->AddPolygonVertex(polygon, {});
            world_->CompletePolygon(polygon);
            world_->AddPolygonToGroup(polygon, group);
        }
        world_->AddGroupToWorld(group, 0);
    };
    // The median growth of a cycle: a container that doubles, or the
    // world's table of entities rehashing, lands on one cycle in many.
    constexpr int kCycles = 1000;
    const auto medianGrowth = [&](const std::function<void()>& body) {
        std::vector<double> growth;
        for (int i = 0; i < kCycles; ++i) {
            const std::size_t before = testing::HeapBytesInUse();
            body();
            growth.push_back(static_cast<double>(testing::HeapBytesInUse()) - static_cast<double>(before));
        }
        std::nth_element(growth.begin(), growth.begin() + kCycles / 2, growth.end());
        return growth[kCycles / 2];
    };
    for (int i = 0; i < 50; ++i) cycle(true);  // settle the plug-in's own tables
    const std::size_t settled = testing::HeapBytesInUse();
    for (int i = 0; i < kCycles; ++i) cycle(false);
    const std::size_t afterPlain = testing::HeapBytesInUse();
    const double withClick = medianGrowth([&] { cycle(true); });
    const double ownEntities = medianGrowth(worldOwn);
    std::cout << "undo soak: " << kSoakSteps << " steps, " << order_.size() - 1 << " groups made; heap growth over "
              << kCycles << " cycles of undo, redo, locale and root group: " << afterPlain - settled
              << " bytes; a cycle with a click grows it by " << withClick << " bytes (median), the world's own "
              << "entities of that click by " << ownEntities << "\n";
    EXPECT_EQ(afterPlain, settled);
    // Besides the world's entities a click keeps its action, a few small blocks.
    EXPECT_LE(withClick, ownEntities + 128.0);
}

}  // namespace
}  // namespace zan
