#pragma once
// Counts heap allocations for the benches that report allocations per frame. Linking
// AllocationCounter.cpp wraps the C library's malloc, calloc, realloc and the aligned
// allocations (which operator new, SQLite, SDL and the C library itself all go through), counting
// each call per thread and for the whole program. Read a count before and after the work measured.
// It measures; it never changes what is allocated. Under a sanitizer, which brings its own
// allocator, nothing is wrapped and the counts stay 0.

// Allocations made so far by the calling thread: a frame's count, which a store's writer thread
// or a driver's threads do not disturb.
long AllocationCount();
// Allocations made so far by every thread of the program.
long AllocationCountAllThreads();
