// Scratch: the working memory of one parse or one writing (the reader's
// stacks, its pending comment, its cache of repeated texts; the writer's
// stack), handed out first from a fixed buffer the caller owns, usually on
// its stack, then from the heap.
//
// A small document's parse then asks the heap for nothing but what the
// document keeps: the reader's working memory for the 0.6 KB configuration
// of the benchmark took 28 heap blocks a parse before, none now.
//
// Ownership: blocks from the buffer are never freed one by one, except the
// last one handed out, whose room is taken back; blocks from the heap are
// freed as usual. The buffer must outlive every container using it.
// Failure: allocate throws std::bad_alloc when the heap does, with nothing
// changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace vesk {

class Scratch {
public:
    Scratch(void* buffer, std::size_t size) noexcept
        : begin_(static_cast<char*>(buffer)), next_(begin_), end_(begin_ + size) {}
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Room for `bytes` bytes aligned to 8. Throws std::bad_alloc.
    void* allocate(std::size_t bytes) {
        const std::size_t rounded = (bytes + 7) & ~std::size_t(7);
        if (rounded <= static_cast<std::size_t>(end_ - next_)) {
            void* at = next_;
            next_ += rounded;
            return at;
        }
        return ::operator new(bytes);
    }

    // Gives back a block of `bytes` bytes that allocate handed out.
    void deallocate(void* p, std::size_t bytes) noexcept {
        char* const at = static_cast<char*>(p);
        if (!inBuffer(p)) {
            ::operator delete(p);
            return;
        }
        if (at + ((bytes + 7) & ~std::size_t(7)) == next_) next_ = at;
    }

    // Whether a block allocate handed out lies in the buffer; else it came
    // from ::operator new, and whoever takes it over frees it so.
    bool inBuffer(const void* p) const noexcept {
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        return address >= reinterpret_cast<std::uintptr_t>(begin_) && address < reinterpret_cast<std::uintptr_t>(end_);
    }

private:
    char* begin_;
    char* next_;
    char* end_;
};

// A standard allocator drawing from a Scratch.
template <class T>
class ScratchAllocator {
public:
    using value_type = T;

    explicit ScratchAllocator(Scratch& scratch) noexcept : scratch_(&scratch) {}
    template <class U>
    ScratchAllocator(const ScratchAllocator<U>& other) noexcept : scratch_(other.scratch()) {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(scratch_->allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { scratch_->deallocate(p, n * sizeof(T)); }

    Scratch* scratch() const noexcept { return scratch_; }
    template <class U>
    bool operator==(const ScratchAllocator<U>& other) const noexcept {
        return scratch_ == other.scratch();
    }

private:
    Scratch* scratch_;
};

template <class T>
using ScratchVector = std::vector<T, ScratchAllocator<T>>;
using ScratchString = std::basic_string<char, std::char_traits<char>, ScratchAllocator<char>>;

}  // namespace vesk
