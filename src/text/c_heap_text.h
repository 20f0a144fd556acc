// CHeapText: a growing text in one block of the C heap, which is handed to
// the caller as it is once written, so that a large text is never copied
// into a block of its own at the end.
//
// Ownership: the buffer owns its block until release() hands it over; the
// block then belongs to the caller, who frees it with free(). Failure: every
// operation that grows the block throws CHeapExhausted, with the text as it
// was, when the C heap cannot supply it (growing by realloc moves large
// blocks by remapping their pages, not by copying them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace vesk {

// The C heap could not supply the block of a text being written.
struct CHeapExhausted : std::bad_alloc {
    const char* what() const noexcept override { return "C heap exhausted"; }
};

// Copies `n` bytes to `to` and returns the end of the copy: memcpy, but a
// text of up to sixteen bytes, as most tokens are, is copied inline with two
// moves that overlap in the middle rather than by a call.
inline char* putBytes(char* to, const char* from, std::size_t n) noexcept {
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else if (n < 8) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n <= 16) {
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else {
        std::memcpy(to, from, n);
    }
    return to + n;
}

class CHeapText {
public:
    CHeapText() noexcept = default;
    CHeapText(CHeapText&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    CHeapText& operator=(CHeapText&&) = delete;
    CHeapText(const CHeapText&) = delete;
    CHeapText& operator=(const CHeapText&) = delete;
    ~CHeapText() { std::free(data_); }

    std::size_t size() const noexcept { return size_; }
    std::string_view view() const noexcept { return std::string_view(data_ ? data_ : "", size_); }

    // Room for `bytes` bytes of text in all.
    void reserve(std::size_t bytes) {
        if (bytes > capacity_) regrow(bytes);
    }
    void append(const char* bytes, std::size_t n) {
        if (n > capacity_ - size_) regrow(grownFor(n));
        putBytes(data_ + size_, bytes, n);
        size_ += n;
    }
    // The end of the text, with room for `more` bytes after it. The caller
    // writes them through a pointer of its own, which the compiler can keep
    // in a register (a byte written through data_ may alias the members,
    // which it must then load again), and ends the text with setEnd.
    char* roomFor(std::size_t more) {
        if (more > capacity_ - size_) regrow(grownFor(more));
        return data_ + size_;
    }
    // Ends the text at `end`, within the room roomFor gave.
    void setEnd(const char* end) noexcept { size_ = static_cast<std::size_t>(end - data_); }
    CHeapText& operator+=(std::string_view s) {
        append(s.data(), s.size());
        return *this;
    }
    CHeapText& operator+=(char c) {
        if (size_ == capacity_) regrow(grownFor(1));
        data_[size_++] = c;
        return *this;
    }

    // Hands the block over: the text followed by a NUL. A block with more
    // than kSlack bytes of room left is first cut to the text's size, when
    // the heap can shrink it in place or elsewhere; less is left, as the
    // shrinking costs more than the writing of a small text (6 % of the
    // instructions writing the 0.6 KB configuration of the benchmark). The
    // buffer is empty afterwards. Throws CHeapExhausted.
    std::pair<char*, std::size_t> release() {
        if (!data_) regrow(0);
        data_[size_] = '\0';  // the block always has the byte after the text's room
        if (capacity_ - size_ > kSlack) {
            if (char* fitted = static_cast<char*>(std::realloc(data_, size_ + 1))) data_ = fitted;
        }
        const std::size_t n = std::exchange(size_, 0);
        capacity_ = 0;
        return {std::exchange(data_, nullptr), n};
    }

private:
    static constexpr std::size_t kSlack = 4096;
    // Doubling, and at least what is asked for.
    std::size_t grownFor(std::size_t more) const noexcept {
        const std::size_t wanted = size_ + more;
        return capacity_ * 2 > wanted ? capacity_ * 2 : wanted < 64 ? 64 : wanted;
    }
    void regrow(std::size_t capacity) {
        // One byte more than the text's room, for the NUL release adds.
        char* grown = static_cast<char*>(std::realloc(data_, capacity + 1));
        if (!grown) throw CHeapExhausted();
        data_ = grown;
        capacity_ = capacity;
    }

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // bytes of text the block has room for, its NUL aside
};

}  // namespace vesk
