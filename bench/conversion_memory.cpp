// The plug-in's own memory in one conversion, beyond the host's world:
//
//   conversion_memory SHAPE N     convex, star, spiral or comb of N points
//
// prints {"points": ..., "peak_bytes": ..., "bytes_a_point": ...}: the most
// heap the conversion held at once above what the world held before it,
// through a host that keeps none of the polygons it is handed
// (tests/support/polygons_dropped.hpp).
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "conversion/mdlMeshpatch.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/polygons_dropped.hpp"
#include "tests/support/sized_outlines.hpp"

namespace {

std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void* Counted(void* block) {
    if (!block) throw std::bad_alloc();
    const long long now = live += static_cast<long long>(malloc_usable_size(block));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return Counted(std::malloc(size)); }
void* operator new[](std::size_t size) { return Counted(std::malloc(size)); }
void operator delete(void* block) noexcept {
    live -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: conversion_memory SHAPE N\n";
        return 2;
    }
    try {
        const auto outline = zan::testing::SizedOutline(argv[1], std::stoi(argv[2]));
        auto world = std::make_shared<host::World>();
        const zan::EntityHandle track = world->AddTrack("Loop", outline.points, true);
        zan::testing::PolygonsDropped host(world);
        const long long before = live.load();
        peak = before;
        zan::ConvertTrackToPolygons(host, track, zan::ShowInformationBox);
        const long long own = peak.load() - before;
        std::printf("{\"points\": %zu, \"peak_bytes\": %lld, \"bytes_a_point\": %.1f}\n", outline.points.size(), own,
                    static_cast<double>(own) / static_cast<double>(outline.points.size()));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "conversion_memory: " << error.what() << '\n';
        return 1;
    }
}
