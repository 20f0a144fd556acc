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
#include <utility>

#include "store/text.h"

namespace vesk {

class TextArena {
public:
    TextArena() noexcept = default;
    TextArena(TextArena&& other) noexcept
        : last_(std::exchange(other.last_, nullptr)), next_(std::exchange(other.next_, nullptr)),
          end_(std::exchange(other.end_, nullptr)), held_(std::exchange(other.held_, 0)),
          total_(std::exchange(other.total_, 0)) {}
    TextArena& operator=(TextArena&& other) noexcept {
        std::swap(last_, other.last_);
        std::swap(next_, other.next_);
        std::swap(end_, other.end_);
        std::swap(held_, other.held_);
        std::swap(total_, other.total_);
        return *this;
    }
    ~TextArena() {
        while (last_) ::operator delete(std::exchange(last_, last_->previous));
    }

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

    // Takes back the room of `text` when it is the last text committed, for
    // a text needed only until it was copied elsewhere; its bytes may then
    // be overwritten.
    void dropLast(std::string_view text) noexcept {
        if (text.data() + text.size() + 1 == next_) next_ = const_cast<char*>(text.data());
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

    // Hands out `size` bytes at `room` first, which the caller owns and
    // keeps alive as long as the arena and whatever it handed out: room on
    // the stack for short-lived texts, or room allocated with the document.
    // It counts towards the size of the chunks after it. Only for an arena
    // that has handed out nothing yet; room the texts cannot address is
    // left.
    void lend(char* room, std::size_t size) noexcept {
        if (!Text::fits(room + size)) return;
        next_ = room;
        end_ = room + size;
        total_ = size;
    }

    // Bytes held in chunks, used or not.
    std::size_t capacity() const noexcept { return held_; }

private:
    // Each chunk is an eighth of the room the arena has so far (lent room
    // included), from 4 KB to 256 KB: the room left unused at the end, at
    // most the last chunk, stays about an eighth of the whole or less.
    // Chunks that doubled up to 1 MB left a third of the memory of a 1 MB
    // configuration unused: the benchmark's documents hold 191 KB for
    // 66 KB of text (was 217 KB), 2.63 MB for 1 MB (was 3.38), 48.6 MB
    // for 20 MB (was 48.9).
    static constexpr std::size_t kMinChunk = 4096;
    static constexpr std::size_t kMaxChunk = 256 << 10;
    std::size_t nextChunkSize() const noexcept {
        const std::size_t size = total_ / 8;
        return size < kMinChunk ? kMinChunk : size > kMaxChunk ? kMaxChunk : size;
    }

    // Each chunk starts with a link to the one made before it, so that the
    // chunks cost no list of their own: one heap block fewer per arena.
    struct Chunk {
        Chunk* previous;
    };
    static_assert(sizeof(Chunk) == 8);

    void grow(std::size_t atLeast) {
        const std::size_t wanted = nextChunkSize();
        const std::size_t size = wanted > atLeast ? wanted : atLeast;
        auto* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + size));
        char* const bytes = reinterpret_cast<char*>(chunk + 1);
        if (!Text::fits(bytes + size)) {  // beyond what a Text can address
            ::operator delete(chunk);
            throw std::bad_alloc();
        }
        chunk->previous = last_;
        last_ = chunk;
        next_ = bytes;
        end_ = next_ + size;
        held_ += size;
        total_ += size;
    }

    Chunk* last_ = nullptr;  // the newest chunk, the one handed out from
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t held_ = 0;
    std::size_t total_ = 0;  // held_ and the lent room
};

}  // namespace vesk
