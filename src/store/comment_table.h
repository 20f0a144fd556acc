// CommentTable: the comments of a node store's slots, by handle. Few slots
// have one, so they are kept beside the slots in one flat hash table rather
// than in every slot: 12-byte entries (a handle and a Text) found by linear
// probing, removed by shifting the entries after them back, so the table
// never holds tombstones. It grows to twice its size before its load passes
// 7/8: the store looks up only the handles it knows to be held, and a search
// for a held handle stays short at that load.
//
// Ownership: the table owns the Texts it holds; an owned Text's copy is freed
// when its entry is replaced or removed, or the table is destroyed.
// Failure: only adding a handle not yet held allocates (when the table
// grows); it throws std::bad_alloc with the table unchanged. Everything else
// never fails.
// Views: a pointer from find lasts until the table next changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "store/text.h"
#include "vesk.h"

namespace vesk {

class CommentTable {
    // Handle 0 is never a slot's: it marks an empty entry.
    static constexpr vesk_node kEmpty = 0;

public:
    CommentTable() noexcept = default;
    CommentTable(CommentTable&&) noexcept = default;
    CommentTable& operator=(CommentTable&&) noexcept = default;

    std::size_t size() const noexcept { return count_; }

    // The comment held for `h`, or null.
    const Text* find(vesk_node h) const noexcept {
        if (count_ == 0) return nullptr;
        for (std::size_t i = homeOf(h);; i = next(i)) {
            if (entries_[i].handle == h) return &entries_[i].text;
            if (entries_[i].handle == kEmpty) return nullptr;
        }
    }

    // Holds `text`, which must not be empty, as the comment of `h`, which
    // must not be 0, replacing the one held. Throws std::bad_alloc with the
    // table and `text` unchanged.
    void set(vesk_node h, Text&& text);

    // A comment for a handle that has none yet.
    struct Entry {
        vesk_node handle = kEmpty;
        Text text;
    };
    // Holds each entry's text (not empty) as the comment of its handle (not
    // 0, none held yet, each once), taking the texts. The table grows once
    // for all of them, and no entry is looked for first, so that placing
    // many, as a parse does, costs far less than one set() each. Throws
    // std::bad_alloc with the table and the entries unchanged.
    void addNew(Entry* entries, std::size_t count);
    // Drops the comment of `h`, if one is held.
    void erase(vesk_node h) noexcept;

    // An empty table with room for `count` comments, so that placing that
    // many (moveInto) cannot fail. Throws std::bad_alloc.
    static CommentTable withRoomFor(std::size_t count) {
        CommentTable room;
        room.reserve(count);
        return room;
    }
    // Moves every comment into `room`, an empty table with room for all of
    // them (withRoomFor), under the handle `newHandle(h)` gives for its
    // handle `h`, dropping those it gives 0 for; this table ends empty.
    // Never fails.
    template <class NewHandle>
    void moveInto(CommentTable& room, NewHandle newHandle) noexcept {
        for (std::size_t i = 0, n = capacity(); i < n; ++i) {
            Entry& e = entries_[i];
            if (e.handle == kEmpty) continue;
            const vesk_node h = newHandle(e.handle);
            if (h != kEmpty) room.place(h, std::move(e.text));
            e = Entry{};
        }
        count_ = 0;
    }

    void swap(CommentTable& other) noexcept {
        std::swap(entries_, other.entries_);
        std::swap(shift_, other.shift_);
        std::swap(count_, other.count_);
    }

private:
    static constexpr unsigned kFirstBits = 3;  // 8 entries at first

    static_assert(sizeof(Entry) == 12);

    std::size_t capacity() const noexcept { return entries_ ? std::size_t(1) << (64 - shift_) : 0; }
    std::size_t next(std::size_t i) const noexcept { return (i + 1) & (capacity() - 1); }
    // Where the search for `h` starts: the top bits of a multiplicative
    // hash, so that the consecutive handles a parse comments spread out.
    std::size_t homeOf(vesk_node h) const noexcept {
        return static_cast<std::size_t>((std::uint64_t(h) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    // Makes room for `more` handles not held yet: the table grows to the
    // size that keeps its load at most 7/8.
    void reserve(std::size_t more);
    // Puts an entry for a handle not held into a table with room for it.
    void place(vesk_node h, Text&& text) noexcept;

    std::unique_ptr<Entry[]> entries_;
    unsigned shift_ = 64;  // 64 less the log2 of the capacity
    std::size_t count_ = 0;
};

}  // namespace vesk
