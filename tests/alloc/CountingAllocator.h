#pragma once
// Counts every call of the global operator new in this test program, so a test can show that a
// stretch of steady play allocates nothing. Linking CountingAllocator.cpp replaces all the global
// new and delete forms.

#include <cstdint>

namespace alloc_test {

// Allocations (every form of operator new) since the program started.
uint64_t AllocationCount();
// Allocations made by the calling thread since it started, leaving out those made while an
// `Uncounted` of this thread lives.
uint64_t ThreadAllocationCount();
// Leaves the allocations of this thread out of ThreadAllocationCount (and out of tracing) while
// it lives: for what drives a test, not what it measures.
class Uncounted {
public:
    Uncounted();
    ~Uncounted();
    Uncounted(const Uncounted&) = delete;
    Uncounted& operator=(const Uncounted&) = delete;
};
// While on, and HEXHIVE_ALLOC_TRACE=N is set, the next N allocations of the calling thread print
// their stacks.
void TraceAllocations(bool on);

}  // namespace alloc_test
