// Text: the compact text of the node store (8 bytes).
//
// A text of up to six bytes lives in the Text itself, followed by its NUL;
// a longer one either borrows bytes stored elsewhere for at least its own
// life (a document's arena, a static literal) or owns a heap copy, freed with
// it. Either way the bytes are followed by a NUL, so a view of them can be
// handed to C callers as is. An inline text moves with its Text, so a view
// of it lasts only while the Text stays where it is. Texts are limited to
// 2^31 - 1 bytes.
//
// Layout (little-endian): the address in 48 bits (what user-space addresses
// of 64-bit x86 take), a 14-bit length, the inline bit and the owned bit.
// Most texts are short; a text of kLongSize bytes or more keeps its length
// in the 4 bytes before its first byte, so stored bytes come with that
// prefix (see prefixFor). An inline text fills bytes 0 to 5, NULs follow,
// and its length sits in the last byte beside the inline bit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <utility>

namespace vesk {

#pragma pack(push, 4)
class Text {
public:
    static constexpr std::size_t kMaxSize = (std::size_t(1) << 31) - 1;
    // Lengths from this one up are kept before the bytes.
    static constexpr std::uint32_t kLongSize = 0x3FFF;
    // Lengths up to this one are kept inline.
    static constexpr std::size_t kInlineSize = 6;

    // Bytes to reserve before a text of `size` bytes when storing it for
    // borrowing: its length, for a long text, written by writePrefix.
    static constexpr std::size_t prefixFor(std::size_t size) noexcept { return size >= kLongSize ? 4 : 0; }
    static void writePrefix(char* at, std::size_t size) noexcept {
        const auto n = static_cast<std::uint32_t>(size);
        std::memcpy(at, &n, sizeof n);
    }
    // Whether the address fits the layout; stores check their blocks.
    static bool fits(const void* p) noexcept { return (reinterpret_cast<std::uintptr_t>(p) >> 48) == 0; }

    // The empty text.
    Text() noexcept : Text("", 0, false) {}

    // Borrows `stored`: bytes followed by a NUL, preceded by their length
    // when long (prefixFor), at an address that fits, outliving the Text.
    static Text borrowing(std::string_view stored) noexcept {
        return Text(stored.data(), stored.size(), false);
    }
    // `text`, of 1 to kInlineSize bytes, held inline.
    static Text inlined(std::string_view text) noexcept {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::uint64_t bytes;
        if (n >= 4) {
            // Two loads that overlap in the middle cover every byte.
            std::uint32_t head, tail;
            std::memcpy(&head, p, 4);
            std::memcpy(&tail, p + n - 4, 4);
            bytes = head | std::uint64_t(tail) << ((n - 4) * 8);
        } else {
            bytes = std::uint64_t(std::uint8_t(p[0])) | std::uint64_t(std::uint8_t(p[n / 2])) << (n / 2 * 8) |
                    std::uint64_t(std::uint8_t(p[n - 1])) << ((n - 1) * 8);
        }
        Text t;
        t.word_ = bytes | std::uint64_t(n) << 56 | kInlineBit;
        return t;
    }
    // Borrows the bytes another Text holds, for no longer than they last;
    // an inline text is copied.
    static Text borrowing(const Text& held) noexcept {
        Text t;
        t.word_ = held.word_ & ~kOwnedBit;
        return t;
    }

    // An owned copy. Throws std::bad_alloc, or std::length_error for a text
    // too long to store.
    static Text copy(std::string_view text);

    Text(Text&& other) noexcept : word_(other.word_) { other.forget(); }
    Text& operator=(Text&& other) noexcept {
        if (this != &other) {
            release();
            word_ = other.word_;
            other.forget();
        }
        return *this;
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { release(); }

    const char* data() const noexcept {
        if (isInline()) return reinterpret_cast<const char*>(this);
        return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(word_ & kAddressMask));
    }
    std::size_t size() const noexcept {
        const auto small = static_cast<std::uint32_t>(word_ >> kSizeShift) & kLongSize;
        if (isInline()) return small >> 8;
        if (small != kLongSize) return small;
        std::uint32_t n;
        std::memcpy(&n, data() - sizeof n, sizeof n);
        return n;
    }
    bool empty() const noexcept { return ((word_ >> kSizeShift) & kLongSize) == 0; }
    // Whether the Text owns its bytes (a heap copy) rather than borrowing.
    bool owned() const noexcept { return (word_ & kOwnedBit) != 0; }
    // Whether the bytes are in the Text itself.
    bool isInline() const noexcept { return (word_ & kInlineBit) != 0; }
    std::string_view view() const noexcept { return std::string_view(data(), size()); }
    operator std::string_view() const noexcept { return view(); }

    friend bool operator==(const Text& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const Text& t) { return out << t.view(); }

private:
    static constexpr std::uint64_t kAddressMask = (std::uint64_t(1) << 48) - 1;
    static constexpr unsigned kSizeShift = 48;
    static constexpr std::uint64_t kOwnedBit = std::uint64_t(1) << 63;
    static constexpr std::uint64_t kInlineBit = std::uint64_t(1) << 62;

    Text(const char* ptr, std::size_t size, bool owned) noexcept {
        const auto p = reinterpret_cast<std::uintptr_t>(ptr);
        const std::uint64_t small = size >= kLongSize ? kLongSize : size;
        word_ = std::uint64_t(p) | small << kSizeShift | (owned ? kOwnedBit : 0);
    }
    void release() noexcept {
        if (owned()) freeCopy(data(), size());
    }
    static void freeCopy(const char* bytes, std::size_t size) noexcept;
    // Becomes the empty text without freeing anything.
    void forget() noexcept {
        word_ = reinterpret_cast<std::uintptr_t>("");
    }

    // One word, so that a Text is written and read in one move: bits 0-47
    // the address (or the inline bytes and their NULs), 48-61 the length
    // (or kLongSize; an inline text's in 56-58), 62 the inline bit, 63 the
    // owned bit. Packed to 4-byte alignment, so a Text and a handle make 12.
    std::uint64_t word_;
};
#pragma pack(pop)

static_assert(sizeof(Text) == 8 && alignof(Text) == 4);
static_assert(std::endian::native == std::endian::little, "an inline text starts at the Text's first byte");

}  // namespace vesk
