// Every allocation of the private heaps failing: heap creation, and the k-th
// item allocation and all after it, for a list alone and inside the
// conversion (the driver's outline; the parts a split sets aside are the
// triangulation's own arrays).
#include <gtest/gtest.h>

#include <iostream>

#include "errors/error_record.hpp"
#include "list/BiLinkList.hpp"
#include "platform/os.hpp"
#include "platform/test_hooks.hpp"
#include "plugin/clsPlugin.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/list_view.hpp"
#include "tests/support/message_box_capture.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/test_names.hpp"

namespace zan {
namespace {

const platform::MessageBoxRequest kNoHeap{"Failed creating Heap Memory.", "Meshpatch", 64};
const platform::MessageBoxRequest kNoItem{"Failed allocating memory.", "Meshpatch", 64};

class HeapFaultSweep : public ::testing::Test {
protected:
    HeapFaultSweep() { State().ApplicationTitle = "Meshpatch"; }
    ~HeapFaultSweep() override { platform::SetHeapFaults({}); }
    ApartmentLease apartment;
    testing::MessageBoxCapture boxes;
};

// Appends, inserts and deletes on one list; the model skips what the heap refused.
TEST_F(HeapFaultSweep, ListKeepsWhatItHadWhenTheKthItemAndAllAfterItCannotBeHad) {
    const std::vector<std::int32_t> values{5, 6, 7, 8, 9, 10, 11, 12};
    std::size_t swept = 0;
    for (long k = 0; k <= static_cast<long>(values.size()); ++k) {
        boxes.Clear();
        platform::SetHeapFaults({.allocationsBeforeFailure = k});
        BiLinkList list(ShowInformationBox);
        std::vector<std::int32_t> model;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Every other value goes in after the first item, the rest at the end.
            if (i % 2 == 1)
                list.SetCurrToFirst();
            else
                list.SetCurrToLast();
            list.Append(values[i]);
            if (static_cast<long>(i) < k) model.insert(i % 2 == 1 ? model.begin() + 1 : model.end(), values[i]);
            if (i == 4) {
                list.SetCurrToFirst();
                list.DeleteCurr();
                if (!model.empty()) model.erase(model.begin());
            }
        }
        const std::size_t refused = values.size() - static_cast<std::size_t>(k);
        SCOPED_TRACE("allocations before the failure: " + std::to_string(k));
        EXPECT_EQ(testing::Snapshot(list).items, model);
        EXPECT_EQ(list.Count(), static_cast<std::int32_t>(model.size()));
        EXPECT_EQ(boxes.Boxes(), std::vector<platform::MessageBoxRequest>(refused, kNoItem));
        ++swept;
    }
    std::cout << "allocation sweep: list alone: " << swept << " failure points\n";
}

// A click whose conversion cannot have its lists: the heap's message, then
// the conversion fails as out of memory; nothing enters the world, no step is
// recorded, and the next click with a healthy heap converts.
class ConversionHeapFaults : public HeapFaultSweep, public ::testing::WithParamInterface<testing::Outline> {
protected:
    ConversionHeapFaults() { plugin.IPlug_SetHost(std::make_shared<Object>()); }

    void Click() { FormDefaultInstance().Toolbar1().Click(1); }
    host::World& World() { return host.World(); }
    std::size_t Actions() { return dynamic_cast<host::ReferenceUndoStack&>(*State().UndoHistory).UndoSide().size(); }

    // One click under `faults`; false when the heap was never refused.
    bool ClickRefused(platform::HeapFaults faults, const std::string& what) {
        SCOPED_TRACE(what);
        boxes.Clear();
        const std::size_t errors = World().Errors().size();
        platform::SetHeapFaults(faults);
        Click();
        platform::SetHeapFaults({});
        if (boxes.Boxes().empty()) return false;
        EXPECT_EQ(boxes.Boxes().back(), kNoItem);
        EXPECT_EQ(World().Errors().size(), errors + 1);
        if (World().Errors().size() == errors + 1) {
            EXPECT_EQ(World().Errors().back(),
                      (host::ReportedError{rt::OutOfMemory, "Out of memory",
                                           "Vantor Plugin - Meshpatch.formTlbrMain.Toolbar1_ButtonClick"}));
        }
        EXPECT_TRUE(World().GroupsInWorld().empty());
        EXPECT_EQ(Actions(), 0u);
        EXPECT_TRUE(World().UndoSteps().empty());
        return true;
    }

    testing::InstalledHost host{GetParam().points, GetParam().name};
    clsPlugin plugin;
};

TEST_P(ConversionHeapFaults, EveryRefusedAllocationFailsTheClickAndLeavesTheWorldAlone) {
    ASSERT_TRUE(ClickRefused({.failCreate = true}, "no heap"));
    EXPECT_EQ(boxes.Boxes().front(), kNoHeap);
    long k = 0;
    while (ClickRefused({.allocationsBeforeFailure = k}, "allocations before the failure: " + std::to_string(k))) ++k;
    // The outline's n items.
    EXPECT_EQ(k, static_cast<long>(GetParam().points.size()));
    // The click that the heap no longer refused converted as always.
    ASSERT_EQ(World().GroupsInWorld().size(), 1u);
    EXPECT_EQ(World().GetGroup(World().GroupsInWorld()[0]).Polygons.size(), 2 * (GetParam().points.size() - 2));
    EXPECT_EQ(World().Errors().size(), static_cast<std::size_t>(k) + 1);
    std::cout << "allocation sweep: conversion of " << GetParam().name << ": heap creation and " << k
              << " item allocations failed in turn\n";
}

INSTANTIATE_TEST_SUITE_P(Outlines, ConversionHeapFaults,
                         ::testing::Values(testing::Dart(), testing::SixPointOutline(), testing::Comb(3)),
                         [](const auto& info) { return testing::TestName(info.param.name); });

}  // namespace
}  // namespace zan
