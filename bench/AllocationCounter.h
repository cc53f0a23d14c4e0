#pragma once
// Counts the heap allocations of the whole program, for the benches that report allocations
// per frame: linking AllocationCounter.cpp replaces the global operator new with one that
// counts. Read the count before and after the work measured.

long AllocationCount();
