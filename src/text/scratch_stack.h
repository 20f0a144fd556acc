// ScratchStack: a stack of elements in memory from a Scratch, for the
// reader's working stacks.
//
// A std::vector with a ScratchAllocator did the same, but reserving,
// resizing and freeing its room cost more: with these stacks an empty text
// parses in 1,063 instructions rather than 1,372. A push is a check and a
// store; growing is the one path kept out of line.
//
// Ownership: the stack owns its elements and one block of the Scratch,
// which must outlive it; growing takes a block twice as large and gives
// the old one back, as do release() and the destructor. A block from the
// heap may be taken over with its elements (roomOnHeap, forgetRoom).
// Failure: growing throws std::bad_alloc when the Scratch does, with the
// stack unchanged; pushing throws only that or what the element's
// construction throws, also leaving the stack unchanged. Elements must be
// moved without throwing.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/compiler_hints.h"
#include "text/scratch.h"

namespace vesk {

template <class T>
class ScratchStack {
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_destructible_v<T>);

public:
    // An empty stack with no room, taken when first pushed to: a stack that
    // many documents never use costs them nothing more.
    explicit ScratchStack(Scratch& scratch) noexcept : scratch_(&scratch), data_(nullptr), capacity_(0) {}
    // An empty stack with room for `capacity` elements. Throws std::bad_alloc.
    ScratchStack(Scratch& scratch, std::size_t capacity)
        : scratch_(&scratch), data_(take(scratch, capacity)), capacity_(capacity) {}
    ScratchStack(const ScratchStack&) = delete;
    ScratchStack& operator=(const ScratchStack&) = delete;
    ~ScratchStack() {
        truncate(0);
        giveBack();
    }

    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    T& back() noexcept { return data_[size_ - 1]; }

    // Makes the new top element from `args`, which must not refer to an
    // element of this stack (growing moves them).
    template <class... Args>
    VESK_ALWAYS_INLINE T& emplace_back(Args&&... args) {
        if (size_ == capacity_) [[unlikely]] grow(size_ + 1);
        T* const at = ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
        ++size_;
        return *at;
    }
    VESK_ALWAYS_INLINE void push_back(T&& value) { emplace_back(std::move(value)); }
    VESK_ALWAYS_INLINE void push_back(const T& value) { emplace_back(value); }
    void pop_back() noexcept { data_[--size_].~T(); }

    // Drops the elements from `size` on, if there are any.
    void truncate(std::size_t size) noexcept {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (std::size_t i = size; i < size_; ++i) data_[i].~T();
        }
        if (size < size_) size_ = size;
    }
    void clear() noexcept { truncate(0); }
    // Truncates to `size` elements, or grows to them with value-initialized
    // ones. Throws std::bad_alloc only when growing.
    void resize(std::size_t size) {
        truncate(size);
        if (size > capacity_) grow(size);
        std::uninitialized_value_construct(data_ + size_, data_ + size);
        size_ = size;
    }

    // Ends the elements and gives the room back; the stack is empty and
    // grows again from nothing when pushed to.
    void release() noexcept {
        clear();
        giveBack();
        data_ = nullptr;
        capacity_ = 0;
    }

    // Whether the stack's room came from the heap (::operator new) rather
    // than from the Scratch's buffer; false when it has none.
    bool roomOnHeap() const noexcept { return capacity_ != 0 && !scratch_->inBuffer(data_); }
    // Forgets the room and its elements, which the caller has taken over
    // (room on the heap only): the stack is empty, without room.
    void forgetRoom() noexcept {
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
    }

private:
    static T* take(Scratch& scratch, std::size_t capacity) {
        if (capacity > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(scratch.allocate(capacity * sizeof(T)));
    }

    void giveBack() noexcept {
        if (capacity_ != 0) scratch_->deallocate(data_, capacity_ * sizeof(T));
    }

    // Room for `least` elements or more, at least twice as much as now, with
    // the elements moved there.
    VESK_COLD void grow(std::size_t least) {
        std::size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
        if (capacity < least) capacity = least;
        T* const fresh = take(*scratch_, capacity);
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (size_ != 0) std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(T));
        } else {
            for (std::size_t i = 0; i < size_; ++i) {
                ::new (static_cast<void*>(fresh + i)) T(std::move(data_[i]));
                data_[i].~T();
            }
        }
        giveBack();
        data_ = fresh;
        capacity_ = capacity;
    }

    // The room first taken by a stack made without any. Doubled, it takes
    // the sizes a std::vector reserved to 16 took, and no more at the
    // parse's peak.
    static constexpr std::size_t kFirstCapacity = 16;

    Scratch* scratch_;
    T* data_;
    std::size_t size_ = 0;
    std::size_t capacity_;
};

}  // namespace vesk
