/*
 * Every replaced form of new ends in one of two helpers, which add to the process-wide count, let
 * Trace add to the calling thread's count and perhaps print a stack, and then take the memory from
 * the C heap. Because that memory comes from malloc or aligned_alloc, every form of delete is a
 * plain free. The process-wide count is atomic and covers all threads, while the counts and flags
 * that belong to one thread are thread_local and need no locking.
 */
#include "alloc/CountingAllocator.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_allocations{0};
std::atomic<int> g_traces{0};
// Keeps a new made while a stack is being printed from starting another print; such an allocation
// is still counted.
thread_local bool g_inTrace = false;
thread_local bool g_tracedThread = false;  // the thread that turned tracing on
thread_local uint64_t g_threadAllocations = 0;
// A depth, not a flag, so that nested Uncounted objects work: counting resumes when the outermost
// one is gone.
thread_local int g_uncounted = 0;

// With HEXHIVE_ALLOC_TRACE=N set, the first N allocations made while tracing is on print the
// stack that made them (a developer's aid for finding where a frame allocates).
void Trace() {
    // The process-wide count has already gone up by now, so an Uncounted hides an allocation from
    // the thread's count and the trace only.
    if (g_uncounted > 0) return;
    ++g_threadAllocations;
    if (!g_tracedThread || g_traces.load(std::memory_order_relaxed) <= 0 || g_inTrace) return;
    g_inTrace = true;
    g_traces.fetch_sub(1);
    void* frames[24];
    const int n = backtrace(frames, 24);
    // Writes straight to standard error; unlike backtrace_symbols it does not call malloc for its
    // result.
    backtrace_symbols_fd(frames, n, 2);
    static const char line[] = "----\n";
    (void)!write(2, line, sizeof line - 1);
    g_inTrace = false;
}

void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
    // malloc(0) may return null, which the throwing forms would take for a failure, so an empty
    // request takes one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
    const std::size_t a = static_cast<std::size_t>(alignment);
    // For example, size 20 at alignment 16 becomes 35 / 16 * 16 = 32. Size 0 stays 0 and is raised
    // to one whole alignment below.
    const std::size_t rounded = (size + a - 1) / a * a;  // aligned_alloc wants a multiple
    return std::aligned_alloc(a, rounded == 0 ? a : rounded);
}

}  // namespace

namespace alloc_test {
uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
uint64_t ThreadAllocationCount() { return g_threadAllocations; }
Uncounted::Uncounted() { ++g_uncounted; }
Uncounted::~Uncounted() { --g_uncounted; }
void TraceAllocations(bool on) {
    // Read once, at the first call; later changes to the environment have no effect.
    static const char* limit = std::getenv("HEXHIVE_ALLOC_TRACE");
    g_tracedThread = on;
    // Each call that turns tracing on renews the allowance. Turning it off, or having no variable
    // set, stores 0.
    g_traces.store(on && limit ? std::atoi(limit) : 0);
}
}  // namespace alloc_test

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms hand a null on to the caller where the others throw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
