// Reading a world of 10^6 points in each format, from text in memory: the
// three readers should cost about the same, well under two seconds. And
// writing the mesh of 10^6 points as the tool writes a conversion's.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <benchmark/benchmark.h>

#include "host/files/world_io.hpp"
#include "host/framework/number_text.hpp"

namespace {

constexpr int kPoints = 1'000'000;

// A circle of points written with every digit, as exporters write doubles.
template <class WritePoint>
std::string PointText(WritePoint&& writePoint) {
    std::string text;
    for (int i = 0; i < kPoints; ++i) {
        const double angle = 2 * std::numbers::pi * i / kPoints;
        writePoint(text, host::ShortestText(1000.125 * std::cos(angle)), host::ShortestText(999.5 * std::sin(angle)),
                   host::ShortestText(angle / 7));
    }
    return text;
}

void Read(benchmark::State& state, const std::string& text, host::WorldFile (*read)(const std::string&)) {
    for (auto _ : state) benchmark::DoNotOptimize(read(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void PointList(benchmark::State& state) {
    static const std::string text = PointText(
        [](std::string& t, auto x, auto y, auto z) { t += x + ' ' + y + ' ' + z + '\n'; });
    Read(state, text, [](const std::string& t) { return host::ParsePointList(t, "b.xyz", "b"); });
}

void Obj(benchmark::State& state) {
    static const std::string text = [] {
        std::string obj = PointText(
            [](std::string& t, auto x, auto y, auto z) { t += "v " + x + ' ' + y + ' ' + z + '\n'; });
        obj += "l";
        for (int i = 1; i <= kPoints; ++i) obj += ' ' + std::to_string(i);
        return obj + " 1\n";
    }();
    Read(state, text, [](const std::string& t) { return host::ParseObjWorld(t, "b.obj"); });
}

// With the name first, the points are read once; with it after them, twice.
void Json(benchmark::State& state) {
    static const std::string points = PointText([](std::string& t, auto x, auto y, auto z) {
        t += (t.empty() ? "[" : ",\n[") + x + ", " + y + ", " + z + ']';
    });
    const std::string text = state.range(0) == 0 ? "{\"tracks\": [{\"name\": \"B\", \"points\": [" + points + "]}]}"
                                                 : "{\"tracks\": [{\"points\": [" + points + "], \"name\": \"B\"}]}";
    Read(state, text, [](const std::string& t) { return host::ParseJsonWorld(t, "b.json"); });
}

// A fan over a circle of 10^6 points, each triangle in both windings, as the
// conversion leaves a convex outline: 2 * 10^6 polygons over 10^6 positions.
std::unique_ptr<host::World> FanWorld() {
    auto world = std::make_unique<host::World>();
    const auto group = world->CreateGroup("Fan_2_Pols");
    const auto corner = [](int i) {
        const double angle = 2 * std::numbers::pi * i / kPoints;
        return zan::VertexRecord{1000.125 * std::cos(angle), 999.5 * std::sin(angle), 0, 0, 0, 100};
    };
    for (int i = 1; i + 1 < kPoints; ++i)
        for (const auto& [b, c] : {std::pair{i, i + 1}, std::pair{i + 1, i}}) {
            const auto polygon = world->CreatePolygon();
            for (int k : {0, b, c}) world->AddPolygonVertex(polygon, corner(k));
            world->CompletePolygon(polygon);
            world->AddPolygonToGroup(polygon, group);
        }
    world->AddGroupToWorld(group, 0);
    return world;
}

void WriteObj(benchmark::State& state) {
    static const auto world = FanWorld();
    for (auto _ : state) benchmark::DoNotOptimize(host::WorldToObj(*world));
}

}  // namespace

BENCHMARK(PointList)->Unit(benchmark::kMillisecond);
BENCHMARK(Obj)->Unit(benchmark::kMillisecond);
BENCHMARK(Json)->Arg(0)->Arg(1)->ArgName("name_last")->Unit(benchmark::kMillisecond);
BENCHMARK(WriteObj)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
