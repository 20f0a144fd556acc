// Counts the C heap held by the process while counting is switched on. The
// benchmark binary that links heap_count.cpp replaces malloc, calloc,
// realloc, free and the aligned allocators with wrappers around glibc's own,
// so operator new, the C interface's owned texts and the JSON libraries'
// allocators are all seen. Sizes are malloc_usable_size, the bytes each
// block really takes from the heap. Counting is for one thread: switch it on
// only around single-threaded work. Switched off, a wrapper costs one branch.
// A block allocated before counting started and freed while counting lowers
// `live`: start counting before the work whose heap is wanted.
#pragma once

#include <cstdint>

namespace vesk_bench {

struct HeapCount {
    std::int64_t live = 0;     // bytes allocated minus bytes freed while counting
    std::int64_t peak = 0;     // highest `live` since the last start or peak reset
    std::int64_t allocations = 0;  // blocks handed out while counting
};

// Zeroes the counts and starts counting.
void heapCountStart();

// Stops counting and returns the counts.
HeapCount heapCountStop();

// The counts so far, counting going on.
HeapCount heapCountNow();

// Lowers the peak to the bytes live now, to watch the peak of a later step.
void heapCountResetPeak();

}  // namespace vesk_bench
