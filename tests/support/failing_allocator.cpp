/*
 * Sends the global new and delete forms defined below through one allocate and one release over
 * malloc and free. allocate asks failNow whether to refuse the request and counts the blocks it
 * hands out; release counts them back.
 */
#include "support/failing_allocator.h"

#include <cstdlib>
#include <new>

namespace vesk::test {

namespace {

// Single-threaded tests only: the counters are plain globals.
bool armed = false;
bool failed = false;
std::size_t remaining = 0;
int uncounted = 0;
std::size_t live = 0;

// Whether this allocation is the one to fail.
bool failNow() noexcept {
    if (!armed || failed || uncounted != 0) return false;
    // After failNthAllocation(3), remaining goes 3, 2, 1, 0 and the third call fails. From then on
    // the test of failed above returns first, so remaining never wraps below 0.
    if (--remaining != 0) return false;
    failed = true;
    return true;
}

void* allocate(std::size_t size) noexcept {
    // malloc(0) may return null, which would look like a failed allocation.
    void* p = failNow() ? nullptr : std::malloc(size != 0 ? size : 1);
    if (p) ++live;
    return p;
}

void release(void* p) noexcept {
    // Deleting null is allowed and must not lower the count.
    if (p) --live;
    std::free(p);
}

void* allocateOrThrow(std::size_t size) {
    void* p = allocate(size);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void failNthAllocation(std::size_t n) noexcept {
    // An n of 0 arms nothing.
    armed = n != 0;
    failed = false;
    remaining = n;
}

bool allocationFailed() noexcept { return failed; }

std::size_t liveBlocks() noexcept { return live; }

bool disarmAllocationFailure() noexcept {
    armed = false;
    return failed;
}

// A count instead of a flag lets these objects nest.
UncountedAllocations::UncountedAllocations() noexcept { ++uncounted; }
UncountedAllocations::~UncountedAllocations() { --uncounted; }

}  // namespace vesk::test

void* operator new(std::size_t size) { return vesk::test::allocateOrThrow(size); }
void* operator new[](std::size_t size) { return vesk::test::allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return vesk::test::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return vesk::test::allocate(size); }
void operator delete(void* p) noexcept { vesk::test::release(p); }
void operator delete[](void* p) noexcept { vesk::test::release(p); }
void operator delete(void* p, std::size_t) noexcept { vesk::test::release(p); }
void operator delete[](void* p, std::size_t) noexcept { vesk::test::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { vesk::test::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { vesk::test::release(p); }
