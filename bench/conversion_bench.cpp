// The conversion through the reference host on outlines of growing size: a
// convex one (every tip an ear) and a comb (splits all along its spine).
#include <benchmark/benchmark.h>

#include "conversion/mdlMeshpatch.hpp"
#include "host/framework/reference_host.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/small_stack.hpp"
#include "tests/support/surface_checks.hpp"
#include "tests/support/reference_triangulation.hpp"

namespace {

using zan::testing::Outline;

void Convert(benchmark::State& state, const Outline& outline) {
    zan::testing::InstalledHost host(outline.points);
    for (auto _ : state) benchmark::DoNotOptimize(host.Convert());
    state.counters["points"] = static_cast<double>(outline.points.size());
    state.counters["host_calls"] = benchmark::Counter(host.World().Calls().TotalCount(),
                                                      benchmark::Counter::kAvgIterations);
}

void ConvexOutline(benchmark::State& state) {
    Convert(state, zan::testing::ConvexOutline(static_cast<int>(state.range(0))));
}
BENCHMARK(ConvexOutline)->RangeMultiplier(2)->Range(250, 4000)->Unit(benchmark::kMillisecond);

void Comb(benchmark::State& state) { Convert(state, zan::testing::Comb(static_cast<int>(state.range(0)), 0.05)); }
BENCHMARK(Comb)->RangeMultiplier(2)->Range(64, 1024)->Unit(benchmark::kMillisecond);

// The comb of 2,500 teeth: how much area the triangles cover, with and
// without the check of the splits.
void CombCoverage(benchmark::State& state) {
    const Outline comb = zan::testing::Comb(2500);
    zan::testing::InstalledHost host(comb.points);
    std::vector<zan::testing::Corners> triangles;
    for (auto _ : state) triangles = zan::testing::GroupTriangles(host.World(), host.Convert());
    zan::testing::ArithmeticHost arithmetic;
    const auto plain = zan::testing::CornersOf(zan::testing::ReferenceTriangulation(comb.points, 2, arithmetic),
                                               comb.points);
    const double area = zan::testing::OutlineArea(comb.points);
    state.counters["covered_ratio"] = zan::testing::CoveredArea(triangles) / area;
    state.counters["covered_ratio_plain"] = zan::testing::CoveredArea(plain) / area;
}
BENCHMARK(CombCoverage)->Iterations(1)->Unit(benchmark::kSecond);

// What one call through the reference host costs beside its arithmetic: the
// counting, and tracing and injected failures when they are off. A first
// conversion has the host know every operation a conversion uses, as it does
// in the middle of one.
void HostCall(benchmark::State& state) {
    zan::testing::InstalledHost host(zan::testing::Square().points);
    host.Convert();
    host::ReferenceHostServices services(host.SharedWorld());
    const zan::Vector3 p{1, 2, 3}, q{4, 6, 8};
    zan::Vector3 between{};
    for (auto _ : state) {
        services.GetVectorBetweenPoints(p, q, between);
        benchmark::DoNotOptimize(between);
    }
}
BENCHMARK(HostCall);

// A convex outline on a thread with a small stack, as a host's thread may
// have: 20,000 points on 512 KB, and a track of 10^6 points on 1 MB. The
// work runs on that thread, so only the wall clock sees it.
void ConvexOnSmallStack(benchmark::State& state) {
    const Outline outline = zan::testing::ConvexOutline(static_cast<int>(state.range(0)));
    zan::testing::InstalledHost host(outline.points);
    const auto stack = static_cast<std::size_t>(state.range(1)) * 1024;
    for (auto _ : state) zan::testing::RunOnStackOf(stack, [&] { benchmark::DoNotOptimize(host.Convert()); });
    state.counters["points"] = static_cast<double>(outline.points.size());
}
BENCHMARK(ConvexOnSmallStack)
    ->ArgNames({"points", "stack_kb"})
    ->Args({20000, 512})
    ->Args({1000000, 1024})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
