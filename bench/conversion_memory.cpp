// The plug-in's own memory in one conversion, beyond the host's world:
//
//   conversion_memory SHAPE N     convex, star, spiral or comb of N points
//
// prints {"points": ..., "peak_bytes": ..., "bytes_a_point": ...}: the most
// heap the conversion held at once above what the world held before it,
// through a host that keeps none of the polygons it is handed
// (tests/support/polygons_dropped.hpp). Every allocation is counted: the C
// allocator itself is replaced here, so operator new, the pools and the
// outline list's private heap, which all draw from it, are seen alike.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "conversion/mdlMeshpatch.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/polygons_dropped.hpp"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void* Counted(void* block) {
    if (!block) return block;
    const long long now = live += static_cast<long long>(malloc_usable_size(block));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return block;
}

void Uncount(void* block) {
    if (block) live -= static_cast<long long>(malloc_usable_size(block));
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* block, std::size_t size) {
    Uncount(block);
    void* moved = __libc_realloc(block, size);
    // A failed realloc keeps the old block.
    return Counted(moved ? moved : (size == 0 ? nullptr : block));
}
void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    *block = memalign(alignment, size);
    return *block ? 0 : ENOMEM;
}
void free(void* block) {
    Uncount(block);
    __libc_free(block);
}
}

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
