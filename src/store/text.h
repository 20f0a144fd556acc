// Text: the compact text of the node store (12 bytes).
//
// A Text either borrows bytes stored elsewhere for at least its own life (a
// document's arena, a static literal) or owns a heap copy, freed with it.
// Either way the bytes are followed by a NUL, so a view of them can be handed
// to C callers as is. Texts are limited to 2^31 - 1 bytes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>

namespace vesk {

#pragma pack(push, 4)
class Text {
public:
    static constexpr std::size_t kMaxSize = (std::size_t(1) << 31) - 1;

    // The empty text.
    Text() noexcept : ptr_(""), size_(0), owned_(0) {}

    // Borrows `stored`, whose bytes must be followed by a NUL and outlive
    // the Text.
    static Text borrowing(std::string_view stored) noexcept {
        return Text(stored.data(), static_cast<std::uint32_t>(stored.size()), false);
    }

    // An owned copy. Throws std::bad_alloc, or std::length_error for a text
    // too long to store.
    static Text copy(std::string_view text);

    Text(Text&& other) noexcept : ptr_(other.ptr_), size_(other.size_), owned_(other.owned_) {
        other.forget();
    }
    Text& operator=(Text&& other) noexcept {
        if (this != &other) {
            release();
            ptr_ = other.ptr_;
            size_ = other.size_;
            owned_ = other.owned_;
            other.forget();
        }
        return *this;
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { release(); }

    const char* data() const noexcept { return ptr_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::string_view view() const noexcept { return std::string_view(ptr_, size_); }
    operator std::string_view() const noexcept { return view(); }

    friend bool operator==(const Text& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const Text& t) { return out << t.view(); }

private:
    Text(const char* ptr, std::uint32_t size, bool owned) noexcept
        : ptr_(ptr), size_(size), owned_(owned ? 1u : 0u) {}
    void release() noexcept {
        if (owned_) freeCopy(ptr_);
    }
    static void freeCopy(const char* ptr) noexcept;
    void forget() noexcept {
        ptr_ = "";
        size_ = 0;
        owned_ = 0;
    }

    const char* ptr_;
    std::uint32_t size_ : 31;
    std::uint32_t owned_ : 1;
};
#pragma pack(pop)

static_assert(sizeof(Text) == 12);

}  // namespace vesk
