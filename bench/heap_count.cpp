#include "heap_count.h"

#include <malloc.h>

#include <cerrno>
#include <cstddef>

// glibc's allocator under its own names; the replacements below forward to
// it, so every block, counted or not, comes from and goes back to glibc.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* ptr, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* ptr);
}

namespace {

bool counting = false;
vesk_bench::HeapCount counts;

void added(void* ptr) {
    if (!counting || ptr == nullptr) return;
    counts.live += static_cast<std::int64_t>(malloc_usable_size(ptr));
    ++counts.allocations;
    if (counts.live > counts.peak) counts.peak = counts.live;
}

void removed(void* ptr) {
    if (counting && ptr != nullptr) counts.live -= static_cast<std::int64_t>(malloc_usable_size(ptr));
}

}  // namespace

namespace vesk_bench {

void heapCountStart() {
    counts = HeapCount{};
    counting = true;
}

HeapCount heapCountStop() {
    counting = false;
    return counts;
}

HeapCount heapCountNow() { return counts; }

void heapCountResetPeak() { counts.peak = counts.live; }

}  // namespace vesk_bench

extern "C" {

void* malloc(std::size_t size) noexcept {
    void* p = __libc_malloc(size);
    added(p);
    return p;
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    void* p = __libc_calloc(count, size);
    added(p);
    return p;
}

void* realloc(void* ptr, std::size_t size) noexcept {
    // The old block's size is read before glibc may release it.
    const std::int64_t old = counting && ptr != nullptr ? static_cast<std::int64_t>(malloc_usable_size(ptr)) : 0;
    void* p = __libc_realloc(ptr, size);
    if (p == nullptr && size != 0) return nullptr;  // the old block stays as it was
    counts.live -= old;
    added(p);
    return p;
}

void free(void* ptr) noexcept {
    removed(ptr);
    __libc_free(ptr);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* p = __libc_memalign(alignment, size);
    added(p);
    return p;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
