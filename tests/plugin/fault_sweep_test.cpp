// Every host call of every editor flow failing in turn (tests/support/fault_sweep.hpp).
// Prints one line a flow: its host calls swept and the runs that survived.
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>

#include "plugin/framework.hpp"
#include "tests/support/fault_sweep.hpp"

namespace zan {
namespace {

class FaultSweep : public ::testing::TestWithParam<std::string> {
protected:
    ~FaultSweep() override { InstallFramework(previous_); }

    std::shared_ptr<Framework> previous_ = InstallFramework(nullptr);
};

TEST_P(FaultSweep, EveryHostCallFailingIsSurvived) {
    const testing::SweepResult result = testing::SweepFlow(GetParam());
    std::cout << "fault sweep: " << result.flow << ": " << result.calls << " host calls failed in turn, "
              << result.survived << " survived\n";
    EXPECT_EQ(result.survived, result.calls);
}

INSTANTIATE_TEST_SUITE_P(Flows, FaultSweep, ::testing::ValuesIn(testing::SweepFlowNames()), [](const auto& info) {
    std::string name;
    for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
}  // namespace zan
