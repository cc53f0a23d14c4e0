#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

long AllocationCount() { return 0; }
long AllocationCountAllThreads() { return 0; }

#else

// glibc's own allocator under its exported internal names: the wrappers below count and forward.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<long> g_allocations{0};
// Local to the executable, so reading it needs no allocation of its own.
thread_local long t_allocations = 0;

void Count() {
    ++t_allocations;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

long AllocationCount() { return t_allocations; }
long AllocationCountAllThreads() { return g_allocations.load(std::memory_order_relaxed); }

extern "C" {

void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}

// A realloc that moves or grows a block is a heap call like any other; only realloc(p, 0) on a
// live block (a free) is not counted.
void* realloc(void* pointer, std::size_t size) {
    if (pointer == nullptr || size != 0) Count();
    return __libc_realloc(pointer, size);
}

void free(void* pointer) { __libc_free(pointer); }

void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr && size != 0) return ENOMEM;
    *result = pointer;
    return 0;
}

}  // extern "C"

#endif
