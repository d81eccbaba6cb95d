// The benchmarks' host that keeps no world must lead the conversion through
// the very calls the reference host does, or their host calls a point and
// their times would be of another conversion.
#include <memory>

#include <gtest/gtest.h>

#include "conversion/mdlMeshpatch.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/polygons_dropped.hpp"

namespace zan {
namespace {

// Each operation's calls in one conversion of `outline` through `Host`.
template <class Host>
std::vector<std::int64_t> CallsOfEachOperation(const testing::Outline& outline) {
    auto world = std::make_shared<host::World>();
    const EntityHandle track = world->AddTrack("Loop", outline.points, true);
    Host services(world);
    ConvertTrackToPolygons(services, track, ShowInformationBox);
    std::vector<std::int64_t> calls;
    for (const auto& [operation, name] : host::kHostOperations) calls.push_back(world->Calls().Count(operation));
    return calls;
}

TEST(PolygonsDropped, LeadsTheConversionThroughTheReferenceHostsCalls) {
    for (const char* shape : {"convex", "star", "spiral", "comb"}) {
        const testing::Outline outline = testing::SizedOutline(shape, 40);
        EXPECT_EQ(CallsOfEachOperation<testing::PolygonsDropped>(outline),
                  CallsOfEachOperation<host::ReferenceHostServices>(outline))
            << shape;
    }
}

}  // namespace
}  // namespace zan
