// A small private heap: blocks carved from chunks that double in size, a free
// list for returned blocks, and destruction that drops the chunks whole.
#include <cstdlib>
#include <new>

#include "platform/os.hpp"

namespace zan::platform::os {

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
constexpr std::size_t kInitialChunkBytes = 48;  // as the Win32 heap's initial size

// Sits at the start of each malloc'd chunk and links the newest chunk to the older ones, so that
// HeapDestroy can find them all.
struct Chunk {
    Chunk* next;
};

// Overlays the first bytes of a returned block, so the free list needs no memory of its own.
struct FreeBlock {
    FreeBlock* next;
};

struct Heap {
    std::size_t blockBytes = 0;  // fixed by the first allocation
    Chunk* chunks = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
    std::size_t nextChunkBytes = kInitialChunkBytes;
    FreeBlock* freeBlocks = nullptr;
};

// Rounds up to a multiple of kAlignment: where that is 16, 20 becomes 35 / 16 * 16 = 32.
constexpr std::size_t RoundUp(std::size_t n) { return (n + kAlignment - 1) / kAlignment * kAlignment; }

// The header is padded so that the first block behind it keeps malloc's alignment.
constexpr std::size_t kChunkHeader = RoundUp(sizeof(Chunk));

bool GrowBy(Heap& heap, std::size_t bytes) {
    auto* chunk = static_cast<Chunk*>(std::malloc(kChunkHeader + bytes));
    if (!chunk) return false;
    chunk->next = heap.chunks;
    heap.chunks = chunk;
    heap.cursor = reinterpret_cast<char*>(chunk) + kChunkHeader;
    heap.end = heap.cursor + bytes;
    return true;
}

}  // namespace

void* HeapCreate() noexcept { return new (std::nothrow) Heap; }

void* HeapAlloc(void* handle, std::size_t bytes) noexcept {
    auto& heap = *static_cast<Heap*>(handle);
    // A block must be able to hold a FreeBlock link once it is returned, however few bytes were
    // asked for.
    const std::size_t size = RoundUp(bytes < sizeof(FreeBlock) ? sizeof(FreeBlock) : bytes);
    if (heap.blockBytes == 0) heap.blockBytes = size;
    if (size != heap.blockBytes) return nullptr;  // one block size per heap
    if (heap.freeBlocks) {
        FreeBlock* block = heap.freeBlocks;
        heap.freeBlocks = block->next;
        return block;
    }
    // In a new heap both pointers are null, so the first allocation always grows it. With 32-byte
    // blocks and 16-byte alignment the first chunk has 48 bytes and yields one block; the 16 left
    // over are abandoned, and the next chunk has 96 bytes, for three blocks.
    if (static_cast<std::size_t>(heap.end - heap.cursor) < size) {
        const std::size_t chunkBytes = heap.nextChunkBytes < size ? size : heap.nextChunkBytes;
        if (!GrowBy(heap, RoundUp(chunkBytes))) return nullptr;
        // Doubled only after success, so a failed growth can be tried again at the same size.
        heap.nextChunkBytes = chunkBytes * 2;
    }
    void* block = heap.cursor;
    heap.cursor += size;
    return block;
}

void HeapFree(void* handle, void* block) noexcept {
    auto& heap = *static_cast<Heap*>(handle);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = heap.freeBlocks;
    heap.freeBlocks = freed;
}

void HeapDestroy(void* handle) noexcept {
    auto* heap = static_cast<Heap*>(handle);
    for (Chunk* chunk = heap->chunks; chunk;) {
        // Read before the free, which releases the link along with the chunk.
        Chunk* next = chunk->next;
        std::free(chunk);
        chunk = next;
    }
    delete heap;
}

}  // namespace zan::platform::os
