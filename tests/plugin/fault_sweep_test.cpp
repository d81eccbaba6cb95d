// Every host call of every editor flow failing in turn (tests/support/fault_sweep.hpp),
// in each way the plug-in meets the framework (tests/support/framework_faces.hpp).
// Prints one line a flow and way: its host calls swept and the runs that survived.
#include <gtest/gtest.h>

#include <iostream>
#include <tuple>

#include "plugin/framework.hpp"
#include "tests/support/fault_sweep.hpp"
#include "tests/support/framework_faces.hpp"
#include "tests/support/test_names.hpp"

namespace zan {
namespace {

// The framework shows its own face afterwards.
class SweepFixture {
protected:
    ~SweepFixture() {
        InstallFramework(previous_);
        testing::ShowFramework(testing::FrameworkFaces().front());
    }

    std::shared_ptr<Framework> previous_ = InstallFramework(nullptr);
};

class FaultSweep : public SweepFixture, public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(FaultSweep, EveryHostCallFailingIsSurvived) {
    const auto& [face, flow] = GetParam();
    testing::ShowFramework(face);
    const testing::SweepResult result = testing::SweepFlow(flow);
    std::cout << "fault sweep: " << result.flow << ", " << face << ": " << result.calls
              << " host calls failed in turn, " << result.survived << " survived\n";
    EXPECT_EQ(result.survived, result.calls);
}

INSTANTIATE_TEST_SUITE_P(Flows, FaultSweep,
                         ::testing::Combine(::testing::ValuesIn(testing::FrameworkFaces()),
                                            ::testing::ValuesIn(testing::SweepFlowNames())),
                         [](const auto& info) {
                             return testing::TestName(std::get<1>(info.param) + " " + std::get<0>(info.param));
                         });

class FaultSweepFaces : public SweepFixture, public ::testing::Test {};

TEST_F(FaultSweepFaces, EveryWayMakesTheSameHostCallsWithTheSameArguments) {
    const auto faces = testing::FrameworkFaces();
    if (faces.size() < 2) GTEST_SKIP() << "one way only";
    for (const std::string& flow : testing::SweepFlowNames()) {
        testing::ShowFramework(faces.front());
        const auto expected = testing::TraceFlow(flow);
        for (auto face = faces.begin() + 1; face != faces.end(); ++face) {
            testing::ShowFramework(*face);
            EXPECT_EQ(testing::TraceFlow(flow), expected) << flow << ", " << *face;
        }
    }
}

}  // namespace
}  // namespace zan
