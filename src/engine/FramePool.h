#pragma once
// Fixed-size blocks for coroutine frames. g++ never elides a routine's frame, so every routine
// start would reach the heap; the pool hands out 512-byte blocks from chunks it keeps for the
// life of the process, so a steady-state frame starts and ends routines without allocating.
// Frames larger than a block fall back to the global heap. Main thread only.

#include <cstddef>

namespace engine {

class FramePool {
public:
    static constexpr std::size_t kBlockSize = 512;   // bytes; typical routine frames are ~100-300
    static constexpr std::size_t kBlocksPerChunk = 128;

    // nullptr when memory runs out.
    static void* Allocate(std::size_t size) noexcept;
    static void Release(void* block, std::size_t size) noexcept;

    // Blocks handed out and not yet released (for tests and benchmarks).
    static std::size_t BlocksInUse();
};

}  // namespace engine
