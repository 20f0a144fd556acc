// A test-only replacement of the global operator new and delete that fails
// one chosen allocation on demand. Linking it replaces the allocator of the
// whole program, so it belongs in a test executable of its own.
#pragma once

#include <cstddef>

namespace vesk::test {

// From now on, the n-th counted allocation (counting from 1) fails once:
// operator new throws std::bad_alloc, the nothrow forms return null.
void failNthAllocation(std::size_t n) noexcept;

// Whether the armed allocation has failed.
bool allocationFailed() noexcept;

// Stops counting and failing; returns whether the armed allocation failed.
bool disarmAllocationFailure() noexcept;

// Blocks from operator new not yet given back to operator delete, counted
// whether armed or not.
std::size_t liveBlocks() noexcept;

// Allocations made while one of these lives are neither counted nor failed,
// for the test's own bookkeeping between the calls under test.
class UncountedAllocations {
public:
    UncountedAllocations() noexcept;
    ~UncountedAllocations();
    UncountedAllocations(const UncountedAllocations&) = delete;
    UncountedAllocations& operator=(const UncountedAllocations&) = delete;
};

}  // namespace vesk::test
