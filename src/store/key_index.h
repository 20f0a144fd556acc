// Hash index from a key to its position in an external sequence of pairs.
//
// The index stores positions only, never key copies: a probe compares the
// probed key against the key held by the sequence at the stored position,
// through a caller-supplied accessor. Open addressing with linear probing and
// backward-shift deletion keeps the table one flat array; the load never
// exceeds 3/4. Only reserve allocates; every other operation never fails.
//
// Beside the keys, the index keeps its owner's gap: how many positions at
// the front of the sequence hold no key (an ordered map's slots emptied by
// removals at the front). Only a map with an index keeps such a gap, so the
// count lives here, in the index's own allocation, and costs the many small
// maps without one nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace vesk {

// Byte-wise hash of a key; every byte, NUL included, counts.
inline std::uint64_t hashKey(std::string_view key) noexcept {
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    std::uint64_t w = 0;
    if (n != 0) std::memcpy(&w, p, n);
    h = (h ^ w) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

class KeyIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    KeyIndex() noexcept = default;
    KeyIndex(KeyIndex&&) noexcept = default;
    KeyIndex& operator=(KeyIndex&&) noexcept = default;

    // Whether the table exists: a map builds it only once it is large.
    bool built() const noexcept { return buckets_ != nullptr; }

    // The owner's gap; 0 until the table exists, and in a fresh table.
    std::size_t gap() const noexcept { return buckets_ ? buckets_[0].tag : 0; }
    // Sets the gap. Only for a built index; `gap` stays below 2^32.
    void setGap(std::size_t gap) noexcept { buckets_[0].tag = static_cast<std::uint32_t>(gap); }

    // Position of `key`, or npos. keyAt(pos) yields the key stored at pos.
    template <class KeyAt>
    std::size_t find(std::string_view key, std::uint64_t hash, KeyAt keyAt) const noexcept {
        if (!buckets_) return npos;
        const std::uint32_t tag = tagOf(hash);
        const std::size_t mask = this->mask();
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            const Bucket& b = table()[i];
            if (b.pos == 0) return npos;
            if (b.tag == tag && keyAt(b.pos - 1) == key) return b.pos - 1;
        }
    }

    // Makes room for `count` keys, keeping the gap; may throw std::bad_alloc,
    // leaving the index unchanged. After it, inserting up to `count` keys
    // cannot fail.
    void reserve(std::size_t count);

    // Records a key known to be absent. Room must have been reserved.
    void insert(std::uint64_t hash, std::size_t pos) noexcept;

    // Removes the key whose hash is `hash` and whose position is `pos`.
    void erase(std::uint64_t hash, std::size_t pos) noexcept;

    // Changes the recorded position of a key from `from` to `to`.
    void move(std::uint64_t hash, std::size_t from, std::size_t to) noexcept;

    // Adds `delta` to every recorded position in [first, last), once the
    // sequence has moved those pairs; keyAt(pos) yields the key now at pos.
    // No key outside the range may be recorded at a position the range moves
    // to. Looks each moved key up again when few move, else rewrites the
    // table in one pass without hashing: the cost is the smaller of the two.
    template <class KeyAt>
    void shift(std::size_t first, std::size_t last, std::ptrdiff_t delta, KeyAt keyAt) noexcept {
        const std::size_t count = last - first;
        if (count == 0) return;
        if (count * kLookupCost >= capacity()) {
            shiftInPlace(first, last, delta);
        } else if (delta < 0) {
            // Lowest first, so each key moves to a position already vacated.
            for (std::size_t p = first; p < last; ++p) {
                const std::size_t to = p + static_cast<std::size_t>(delta);
                move(hashKey(keyAt(to)), p, to);
            }
        } else {
            for (std::size_t p = last; p-- > first;) {
                const std::size_t to = p + static_cast<std::size_t>(delta);
                move(hashKey(keyAt(to)), p, to);
            }
        }
    }

    // Forgets every key; keeps the table's memory and the gap.
    void clear() noexcept;

private:
    struct Bucket {
        std::uint32_t pos;  // position + 1; 0 marks an empty bucket
        std::uint32_t tag;  // folded hash: its low bits pick the home bucket,
                            // all of it skips most key compares
    };
    static std::uint32_t tagOf(std::uint64_t hash) noexcept {
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }
    // Hashing a key and probing for it costs about as much as visiting this
    // many buckets in a pass over the table.
    static constexpr std::size_t kLookupCost = 32;

    // The table proper, after the header bucket.
    Bucket* table() const noexcept { return buckets_.get() + 1; }
    std::size_t mask() const noexcept { return buckets_[0].pos; }
    std::size_t capacity() const noexcept { return buckets_ ? mask() + 1 : 0; }
    std::size_t slotOf(std::uint64_t hash, std::size_t pos) const noexcept;
    void shiftInPlace(std::size_t first, std::size_t last, std::ptrdiff_t delta) noexcept;

    // One allocation: a header bucket holding the mask (as pos) and the
    // gap (as tag), then the table; null until first reserved.
    // Kept to one pointer because most maps are small and never build it.
    std::unique_ptr<Bucket[]> buckets_;
};

}  // namespace vesk
