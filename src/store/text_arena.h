// A bump allocator for texts, and for the bodies of nodes made in bulk, that
// must not move once stored.
//
// Texts are copied into chunks that are never reallocated, so a view of a
// stored text stays valid until the arena is destroyed. Every stored text is
// followed by a NUL byte. Nothing is freed one by one: the arena is for what
// a parse or a rebuild makes at once, whose memory goes with the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "store/text.h"

namespace vesk {

class TextArena {
public:
    TextArena() noexcept = default;
    TextArena(TextArena&&) noexcept = default;
    TextArena& operator=(TextArena&&) noexcept = default;

    // Room for `len` bytes and a NUL: the caller writes at most `len` bytes
    // at the returned address and then calls commit with the count written.
    // Throws std::bad_alloc with the arena unchanged.
    char* reserve(std::size_t len) {
        if (len >= static_cast<std::size_t>(end_ - next_)) grow(len + 1);
        return next_;
    }

    // Ends the text begun at the last reserve: NUL-terminates it and returns
    // its view.
    std::string_view commit(std::size_t len) noexcept {
        char* start = next_;
        start[len] = '\0';
        next_ += len + 1;
        return std::string_view(start, len);
    }

    // As commit, but the text is dropped when `drop` is set: its room is
    // then left for the next one. No branch on `drop`, for callers whose
    // choice is hard to predict.
    std::string_view commitUnless(std::size_t len, bool drop) noexcept {
        char* start = next_;
        start[len] = '\0';
        next_ += (len + 1) & (std::size_t(0) - std::size_t(!drop));
        return std::string_view(start, len);
    }

    // A NUL-terminated copy of `text`. Throws std::bad_alloc.
    std::string_view store(std::string_view text) {
        char* at = reserve(text.size());
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        return commit(text.size());
    }

    // Uninitialised room for `bytes` bytes aligned for any object the store
    // keeps (8 bytes). Throws std::bad_alloc with the arena unchanged.
    void* allocate(std::size_t bytes) {
        constexpr std::size_t kAlign = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;
        std::size_t pad = (kAlign - reinterpret_cast<std::uintptr_t>(next_) % kAlign) % kAlign;
        if (pad + bytes > static_cast<std::size_t>(end_ - next_)) {
            grow(bytes + kAlign);
            pad = (kAlign - reinterpret_cast<std::uintptr_t>(next_) % kAlign) % kAlign;
        }
        char* at = next_ + pad;
        next_ = at + bytes;
        return at;
    }

    // Bytes held in chunks, used or not.
    std::size_t capacity() const noexcept { return held_; }

    // Sizes the next chunk for about `bytes` of text to come.
    void expect(std::size_t bytes) noexcept { nextChunk_ = bytes < kMinChunk ? kMinChunk : bytes; }

private:
    static constexpr std::size_t kMinChunk = 4096;

    void grow(std::size_t atLeast) {
        std::size_t size = nextChunk_ > atLeast ? nextChunk_ : atLeast;
        chunks_.reserve(chunks_.size() + 1);
        auto chunk = std::make_unique_for_overwrite<char[]>(size);
        if (!Text::fits(chunk.get() + size)) throw std::bad_alloc();  // beyond what a Text can address
        chunks_.push_back(std::move(chunk));
        next_ = chunks_.back().get();
        end_ = next_ + size;
        held_ += size;
        // Chunks double up to a megabyte, so a long parse makes few of them
        // and a small document wastes little.
        if (nextChunk_ < (std::size_t(1) << 20)) nextChunk_ *= 2;
    }

    std::vector<std::unique_ptr<char[]>> chunks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t held_ = 0;
    std::size_t nextChunk_ = kMinChunk;
};

}  // namespace vesk
