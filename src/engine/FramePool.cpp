/*
 * Keeps free blocks in a linked list whose links live in the blocks' own first bytes. Allocate
 * pops the head, adding a chunk when the list is empty, and Release pushes the block back, so the
 * last one freed is reused first. Both pick pool or heap by size alone, so Release must be given
 * the size that Allocate got.
 */
#include "engine/FramePool.h"

#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OUTPOST_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define OUTPOST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define OUTPOST_POISON(p, n) ((void)(p), (void)(n))
#define OUTPOST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

struct FreeBlock {
    FreeBlock* next;
};

struct PoolState {
    FreeBlock* free = nullptr;
    std::vector<void*> chunks;
    std::size_t inUse = 0;

    ~PoolState() {
        for (void* chunk : chunks) {
            OUTPOST_UNPOISON(chunk, FramePool::kBlockSize * FramePool::kBlocksPerChunk);
            ::operator delete(chunk, std::align_val_t{alignof(std::max_align_t)});
        }
    }

    void Grow() {
        const std::size_t bytes = FramePool::kBlockSize * FramePool::kBlocksPerChunk;
        auto* chunk = static_cast<unsigned char*>(::operator new(bytes, std::align_val_t{alignof(std::max_align_t)}));
        chunks.push_back(chunk);
        // Pushing from the last block down makes a fresh chunk go out in rising address order:
        // offset 0, then 512, then 1024.
        for (std::size_t i = FramePool::kBlocksPerChunk; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(chunk + i * FramePool::kBlockSize);
            block->next = free;
            free = block;
            // The link stays readable because the pool still has to follow it; with 8-byte
            // pointers the other 504 bytes are poisoned.
            OUTPOST_POISON(reinterpret_cast<unsigned char*>(block) + sizeof(FreeBlock),
                           FramePool::kBlockSize - sizeof(FreeBlock));
        }
    }
};

PoolState& State() {
    static PoolState state;
    return state;
}

}  // namespace

void* FramePool::Allocate(std::size_t size) noexcept {
    if (size > kBlockSize) return ::operator new(size, std::nothrow);
    PoolState& state = State();
    if (state.free == nullptr) {
        // An exception leaving this noexcept function would end the process, so it becomes a null
        // result.
        try {
            state.Grow();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    FreeBlock* block = state.free;
    OUTPOST_UNPOISON(block, kBlockSize);
    state.free = block->next;
    ++state.inUse;
    return block;
}

void FramePool::Release(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (size > kBlockSize) {
        ::operator delete(block);
        return;
    }
    PoolState& state = State();
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = state.free;
    state.free = freed;
    --state.inUse;
    OUTPOST_POISON(reinterpret_cast<unsigned char*>(freed) + sizeof(FreeBlock), kBlockSize - sizeof(FreeBlock));
}

std::size_t FramePool::BlocksInUse() { return State().inUse; }

}  // namespace engine
