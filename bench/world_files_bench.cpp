// Reading a world of 10^6 points in each format, from text in memory: the
// three readers should cost about the same, well under two seconds.
#include <cmath>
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

}  // namespace

BENCHMARK(PointList)->Unit(benchmark::kMillisecond);
BENCHMARK(Obj)->Unit(benchmark::kMillisecond);
BENCHMARK(Json)->Arg(0)->Arg(1)->ArgName("name_last")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
