// CommentTable: the comments of a node store's slots, by handle. Few slots
// have one, so they are kept beside the slots in one flat hash table rather
// than in every slot: 12-byte entries (a handle and a Text) found by linear
// probing, removed by shifting the entries after them back, so the table
// never holds tombstones. It grows to twice its size before its load passes
// 7/8: the store looks up only the handles it knows to be held, and a search
// for a held handle stays short at that load.
//
// Ownership: the table owns the Texts it holds; an owned Text's copy is freed
// when its entry is replaced or removed, or the table is destroyed. Its
// entries are one block from ::operator new, which adopt may take over.
// Failure: only adding a handle not yet held allocates (when the table
// grows), and adopt; they throw std::bad_alloc with the table unchanged.
// Everything else never fails.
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
    CommentTable(CommentTable&& other) noexcept { swap(other); }
    CommentTable& operator=(CommentTable&& other) noexcept {
        swap(other);
        return *this;
    }
    CommentTable(const CommentTable&) = delete;
    CommentTable& operator=(const CommentTable&) = delete;
    ~CommentTable() { freeEntries(entries_, capacity()); }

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
    // Whether a list of `count` entries in room for `capacity` can become a
    // table's entries (see adopt): `capacity` is a power of two, 8 or more,
    // that keeps the load at most 7/8.
    static bool fitsInPlace(std::size_t count, std::size_t capacity) noexcept {
        return capacity >= (std::size_t(1) << kFirstBits) && (capacity & (capacity - 1)) == 0 &&
               count * 8 <= capacity * 7;
    }
    // Makes `list`, a block from ::operator new with room for `capacity`
    // entries of which the first `count` are made (texts not empty, handles
    // not 0 and each once) and the rest raw memory, this empty table's
    // entries, each placed where a search finds it, without a second block:
    // a parse's list of comments becomes its table, never held beside it.
    // fitsInPlace(count, capacity) must hold. Calls seen(h) for each handle
    // once nothing can fail any more. Throws std::bad_alloc with the table
    // and the list unchanged; on success the table owns the block.
    template <class Seen>
    void adopt(Entry* list, std::size_t capacity, std::size_t count, Seen seen) {
        // Which entries stand in their place already: an entry of the list
        // that does not may be where another's search leads, and is then
        // taken out and placed in turn.
        const std::unique_ptr<std::uint64_t[]> placed(new std::uint64_t[capacity / 64 + 1]());
        for (std::size_t i = 0; i < count; ++i) seen(list[i].handle);
        placeInPlace(list, capacity, count, placed.get());
    }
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
    // adopt, with a zeroed bit for each entry of the list.
    void placeInPlace(Entry* list, std::size_t capacity, std::size_t count, std::uint64_t* placed) noexcept;
    // A block of `count` empty entries. Throws std::bad_alloc.
    static Entry* emptyEntries(std::size_t count);
    static void freeEntries(Entry* entries, std::size_t count) noexcept;

    Entry* entries_ = nullptr;
    unsigned shift_ = 64;  // 64 less the log2 of the capacity
    std::size_t count_ = 0;
};

}  // namespace vesk
