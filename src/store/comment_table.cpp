/*
 * Probes linearly from a handle's home; a search ends at the handle or at an empty entry, which
 * the 7/8 load cap guarantees exists. Growth places every entry afresh in a bigger block and swaps
 * it in, while placeInPlace permutes a filled list within its own block. Both need each handle to
 * occur once, since placing compares none.
 */
#include "store/comment_table.h"

#include <bit>
#include <memory>
#include <new>

namespace vesk {

void CommentTable::set(vesk_node h, Text&& text) {
    // With no block the shift is 64, which homeOf must not apply to a 64-bit value, so an empty
    // table skips the search.
    if (count_ != 0) {
        for (std::size_t i = homeOf(h); entries_[i].handle != kEmpty; i = next(i)) {
            if (entries_[i].handle == h) {
                entries_[i].text = std::move(text);
                return;
            }
        }
    }
    reserve(1);
    place(h, std::move(text));
}

void CommentTable::addNew(Entry* entries, std::size_t count) {
    reserve(count);
    for (std::size_t i = 0; i < count; ++i) place(entries[i].handle, std::move(entries[i].text));
}

void CommentTable::reserve(std::size_t more) {
    if ((count_ + more) * 8 <= capacity() * 7) return;
    // Adding 20 to a table without a block needs 160, above 8 * 7 and 16 * 7, so bits goes from 3
    // to 5: 32 entries.
    unsigned bits = entries_ ? 64 - shift_ + 1 : kFirstBits;
    while ((count_ + more) * 8 > (std::size_t(1) << bits) * 7) ++bits;
    // The bigger table is made before anything moves into it.
    CommentTable grown;
    grown.entries_ = emptyEntries(std::size_t(1) << bits);
    grown.shift_ = 64 - bits;
    for (std::size_t i = 0, n = capacity(); i < n; ++i) {
        if (entries_[i].handle != kEmpty) grown.place(entries_[i].handle, std::move(entries_[i].text));
    }
    swap(grown);
}

void CommentTable::placeInPlace(Entry* list, std::size_t capacity, std::size_t count,
                                std::uint64_t* placed) noexcept {
    const auto isPlaced = [placed](std::size_t i) { return (placed[i / 64] >> (i % 64) & 1) != 0; };
    for (std::size_t i = count; i < capacity; ++i) ::new (static_cast<void*>(list + i)) Entry();
    entries_ = list;
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
    count_ = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (list[i].handle == kEmpty || isPlaced(i)) continue;
        Entry moving = std::move(list[i]);
        list[i].handle = kEmpty;
        // A placed bit makes an entry final, so probing steps over it; an unplaced occupant is
        // swapped out and placed next. Each round sets one bit, and the chain ends at an empty
        // entry.
        for (;;) {
            std::size_t j = homeOf(moving.handle);
            while (isPlaced(j)) j = next(j);
            placed[j / 64] |= std::uint64_t(1) << (j % 64);
            if (list[j].handle == kEmpty) {
                list[j] = std::move(moving);
                break;
            }
            std::swap(moving, list[j]);
        }
    }
}

CommentTable::Entry* CommentTable::emptyEntries(std::size_t count) {
    auto* entries = static_cast<Entry*>(::operator new(count * sizeof(Entry)));
    std::uninitialized_value_construct(entries, entries + count);
    return entries;
}

void CommentTable::freeEntries(Entry* entries, std::size_t count) noexcept {
    if (!entries) return;
    std::destroy(entries, entries + count);
    ::operator delete(entries);
}

void CommentTable::place(vesk_node h, Text&& text) noexcept {
    std::size_t i = homeOf(h);
    while (entries_[i].handle != kEmpty) i = next(i);
    entries_[i].handle = h;
    entries_[i].text = std::move(text);
    ++count_;
}

void CommentTable::erase(vesk_node h) noexcept {
    if (count_ == 0) return;
    std::size_t hole = homeOf(h);
    while (entries_[hole].handle != h) {
        if (entries_[hole].handle == kEmpty) return;
        hole = next(hole);
    }
    entries_[hole].text = Text();
    // Each later entry of the run moves into the hole when its search starts
    // at or before the hole, so every entry stays reachable from its home
    // without crossing an empty one.
    const std::size_t mask = capacity() - 1;
    for (std::size_t j = next(hole); entries_[j].handle != kEmpty; j = next(j)) {
        // Distances wrap with the mask: with 8 entries, hole 7 and j 1, home 6 gives 3 >= 2 and
        // the entry moves, while home 0 gives 1 and it stays.
        if (((j - homeOf(entries_[j].handle)) & mask) >= ((j - hole) & mask)) {
            entries_[hole] = std::move(entries_[j]);
            hole = j;
        }
    }
    // Moving an entry out copies its handle, so the final hole may still carry one.
    entries_[hole].handle = kEmpty;
    entries_[hole].text = Text();
    --count_;
}

}  // namespace vesk
