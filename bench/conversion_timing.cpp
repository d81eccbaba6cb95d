// One outline's conversion timed on its own, for bench/compare.py:
//
//   conversion_timing SHAPE N [--points FILE]     convex, star, spiral or comb of N points
//   conversion_timing fixture NAME [--points FILE]  an earcut fixture's outer ring
//
// prints {"points": ..., "ms": ..., "host_calls": ..., "asked_points": ...,
// "peak_kib": ...}: the best time of a few conversions, the host calls of one,
// how many points its tip tests asked the host about (each such question is
// three angles) and the process's peak resident memory. The triangulation's own time: each conversion goes
// through a host that keeps no world (tests/support/polygons_dropped.hpp),
// a fresh one each time, and makes the calls it makes through the reference
// host.
// --points writes the outline as a point list ("x y z" lines), for the tool
// and for other triangulators.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "conversion/mdlMeshpatch.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/polygons_dropped.hpp"

namespace {

using zan::testing::Outline;

struct Timing {
    double Milliseconds = 0;
    std::int64_t HostCalls = 0;
    std::int64_t AskedPoints = 0;
};

Timing ConvertOnce(const Outline& outline) {
    auto world = std::make_shared<host::World>();
    const zan::EntityHandle track = world->AddTrack("Loop", outline.points, true);
    zan::testing::PolygonsDropped host(world);
    const auto start = std::chrono::steady_clock::now();
    zan::ConvertTrackToPolygons(host, track, zan::ShowInformationBox);
    const std::chrono::duration<double, std::milli> time = std::chrono::steady_clock::now() - start;
    return {time.count(), world->Calls().TotalCount(), world->Calls().Count("GetAngleBetweenVectors") / 3};
}

// Short conversions run again until half a second has passed (at most 20
// times), so that the clock's grain and a cold cache do not decide.
Timing BestOf(const Outline& outline) {
    Timing best = ConvertOnce(outline);
    double spent = best.Milliseconds;
    for (int run = 1; run < 20 && spent < 500.0; ++run) {
        const Timing next = ConvertOnce(outline);
        spent += next.Milliseconds;
        best.Milliseconds = std::min(best.Milliseconds, next.Milliseconds);
    }
    return best;
}

// Linux's high-water mark of this process's resident memory, in KiB (the
// benchmarks build natively only). It belongs to the program, unlike
// getrusage's, which keeps the parent's from before exec. -1 if unknown.
long PeakResidentKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void WritePoints(const Outline& outline, const std::string& path) {
    std::ofstream out(path);
    out.precision(17);
    for (const auto& point : outline.points) out << point[0] << ' ' << point[1] << ' ' << point[2] << '\n';
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--points")) {
        std::cerr << "usage: conversion_timing SHAPE N|fixture NAME [--points FILE]\n";
        return 2;
    }
    try {
        const std::string shape = argv[1];
        const Outline outline = shape == "fixture" ? zan::testing::EarcutFixture(argv[2])
                                                   : zan::testing::SizedOutline(shape, std::stoi(argv[2]));
        if (argc == 5) WritePoints(outline, argv[4]);
        const Timing timing = BestOf(outline);
        std::printf(
            "{\"points\": %zu, \"ms\": %.4f, \"host_calls\": %lld, \"asked_points\": %lld, \"peak_kib\": %ld}\n",
            outline.points.size(), timing.Milliseconds, static_cast<long long>(timing.HostCalls),
            static_cast<long long>(timing.AskedPoints), PeakResidentKib());
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "conversion_timing: " << error.what() << '\n';
        return 1;
    }
}
