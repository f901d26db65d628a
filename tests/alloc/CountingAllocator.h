#pragma once
// Counts every call of the global operator new in this test program, so a test can show that a
// stretch of steady play allocates nothing. Linking CountingAllocator.cpp replaces all the global
// new and delete forms.

#include <cstdint>

namespace alloc_test {

// Allocations (every form of operator new) since the program started.
uint64_t AllocationCount();

}  // namespace alloc_test
