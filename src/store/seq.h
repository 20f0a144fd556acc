// Seq: the growable array of the node store (child lists, table columns, the
// pairs of blocks, keyed tables and rows).
//
// It behaves as a std::vector restricted to what the store needs, in 16 bytes
// rather than 24, and its storage may be borrowed: a parse or a rebuild,
// which knows every list's final length, places the elements in the
// document's arena instead of one heap block per list. Borrowed storage is
// never freed by the Seq; growing past it moves the elements to the heap,
// which the Seq then owns. Elements must move without throwing, so every
// operation that may throw (growing) leaves the Seq unchanged when it does.
// Lengths and capacities are limited to 2^31 - 1 elements, more than the
// 32-bit handles of a document can fill.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace vesk {

template <class T>
class Seq {
    static_assert(std::is_nothrow_move_constructible_v<T>, "elements move without throwing");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    Seq() noexcept = default;
    Seq(Seq&& other) noexcept
        : data_(other.data_), size_(other.size_), cap_(other.cap_), borrowed_(other.borrowed_) {
        other.forget();
    }
    Seq& operator=(Seq&& other) noexcept {
        if (this != &other) {
            release();
            data_ = other.data_;
            size_ = other.size_;
            cap_ = other.cap_;
            borrowed_ = other.borrowed_;
            other.forget();
        }
        return *this;
    }
    Seq(const Seq&) = delete;
    Seq& operator=(const Seq&) = delete;
    ~Seq() { release(); }

    // Takes `storage`, uninitialised room for `capacity` elements that
    // outlives the Seq, as its storage. Only for a Seq that holds none yet.
    void borrow(void* storage, std::size_t capacity) noexcept {
        data_ = static_cast<T*>(storage);
        cap_ = static_cast<std::uint32_t>(capacity);
        borrowed_ = 1;
    }

    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return cap_; }
    bool empty() const noexcept { return size_ == 0; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }

    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }
    auto rbegin() noexcept { return std::reverse_iterator<T*>(end()); }
    auto rend() noexcept { return std::reverse_iterator<T*>(begin()); }

    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    T& back() noexcept { return data_[size_ - 1]; }
    const T& back() const noexcept { return data_[size_ - 1]; }

    // Room for `count` elements in all. Throws std::bad_alloc, or
    // std::length_error past the size limit, with the Seq unchanged.
    void reserve(std::size_t count) {
        if (count > cap_) regrow(count);
    }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == cap_) regrow(grownCapacity());
        T* at = ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
        ++size_;
        return *at;
    }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void push_back(const T& value) { emplace_back(value); }

    void pop_back() noexcept {
        --size_;
        data_[size_].~T();
    }

    // Removes [first, last); later elements move down. Never fails.
    T* erase(T* first, T* last) noexcept {
        if (first == last) return first;
        T* to = std::move(last, end(), first);
        for (T* p = to; p != end(); ++p) p->~T();
        size_ -= static_cast<std::uint32_t>(last - first);
        return first;
    }
    T* erase(T* at) noexcept { return erase(at, at + 1); }

private:
    static constexpr std::size_t kMax = (std::size_t(1) << 31) - 1;

    std::size_t grownCapacity() const noexcept { return cap_ == 0 ? 4 : std::size_t(cap_) * 2; }

    // Moves the elements into fresh heap storage for `count` elements.
    void regrow(std::size_t count) {
        if (count > kMax) {
            if (size_ == kMax) throw std::length_error("too many elements");
            count = kMax;
        }
        T* fresh = std::allocator<T>().allocate(count);
        for (std::uint32_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(fresh + i)) T(std::move(data_[i]));
            data_[i].~T();
        }
        freeStorage();
        data_ = fresh;
        cap_ = static_cast<std::uint32_t>(count);
        borrowed_ = 0;
    }

    void freeStorage() noexcept {
        if (!borrowed_ && data_) std::allocator<T>().deallocate(data_, cap_);
    }
    void release() noexcept {
        for (std::uint32_t i = 0; i < size_; ++i) data_[i].~T();
        freeStorage();
    }
    void forget() noexcept {
        data_ = nullptr;
        size_ = 0;
        cap_ = 0;
        borrowed_ = 0;
    }

    T* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ : 31 = 0;
    std::uint32_t borrowed_ : 1 = 0;
};

}  // namespace vesk
