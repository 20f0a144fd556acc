// RepeatedTexts: keeps the short texts a parse reads in the store, each
// recurring one once.
//
// Documents repeat their keys, column names and many short values (names,
// flags, numbers) over and over; a text seen recently is borrowed again from
// the store's arena instead of being copied there once more. Borrowed texts
// are never changed in place, so sharing their bytes is invisible: each node
// still has its own Text, and editing one gives it its own copy.
//
// The cache is direct-mapped and forgets on collision, so it costs one probe
// per text and holds a fixed amount of memory, sized by the input. Texts of
// 7 to 24 bytes are cached: shorter ones are held inline by their Text, and
// longer ones rarely recur and are kept as they come.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/compiler_hints.h"
#include "store/node_store.h"
#include "text/scratch.h"

namespace vesk {

class RepeatedTexts {
public:
    // A cache for reading `inputSize` bytes into `store`, which it must not
    // outlive, its table taken from `scratch`. Throws std::bad_alloc.
    RepeatedTexts(NodeStore& store, std::size_t inputSize, Scratch& scratch)
        : store_(store), scratch_(scratch) {
        // A text under 2 KB has no cache: what it could share is a few
        // hundred bytes of room that the document has anyway (sized from
        // the input), and the probes cost 6.6 % of the instructions parsing
        // the 0.6 KB configuration of the benchmark.
        if (inputSize < kMinInput) return;
        // About one slot per 128 bytes of input, between 8 and 8192 slots
        // (256 KiB, well within a core's second-level cache): a small
        // document has few texts to share, and 8 slots take 256 bytes of
        // the scratch buffer where 64 took 2 KB.
        unsigned bits = 3;
        while (bits < 13 && (std::size_t(1) << (bits + 7)) < inputSize) ++bits;
        shift_ = 64 - bits;
        count_ = std::size_t(1) << bits;
        slots_ = static_cast<Slot*>(scratch.allocate(count_ * sizeof(Slot)));
        std::uninitialized_value_construct_n(slots_, count_);
    }
    RepeatedTexts(const RepeatedTexts&) = delete;
    RepeatedTexts& operator=(const RepeatedTexts&) = delete;
    // The slots' texts only borrow: nothing to end.
    ~RepeatedTexts() { release(); }
    // Gives back the table: texts kept from now on are copied, uncached.
    void release() noexcept {
        if (count_ != 0) scratch_.deallocate(slots_, count_ * sizeof(Slot));
        count_ = 0;
    }

    // A Text of `text` borrowing from the store's arena, as NodeStore::keep.
    // Inline for the texts the cache skips (most are short and inline).
    // keepCached out of line: 0.9 % fewer instructions parsing a 4 MB configuration.
    Text keep(std::string_view text) {
        if (!cached(text.size()) || count_ == 0) return store_.keep(text);
        return keepCached(text);
    }

private:
    static constexpr std::size_t kMaxCached = 24;
    static constexpr std::size_t kMinInput = 2048;

    // Whether the text is in its slot decides only where its Text points
    // and whether its copy stays, never which code runs: that outcome is
    // hard to predict, and a wrong guess waited for the slot's load, which
    // often misses the caches. A slot that held the text is rewritten with
    // what it held. Measured: parsing a 4 MB configuration about 1 % faster
    // (wall time) for 1.7 % more instructions.
    VESK_NOINLINE Text keepCached(std::string_view text) {
        const std::size_t len = text.size();
        Words w;
        load(text.data(), len, w);
        Slot& s = slotOf(w, len);
        const bool held = (s.a == w.a) & (s.b == w.b) & (s.c == w.c) & (s.text.size() == len);
        Text kept = store_.keepUnlessHeld(len, [&w, len](char* at) { store(w, len, at); }, s.text, held);
        s.a = w.a;
        s.b = w.b;
        s.c = w.c;
        s.text = Text::borrowing(kept);
        return kept;
    }

    static bool cached(std::size_t len) noexcept { return len > Text::kInlineSize && len <= kMaxCached; }

    struct Words {
        std::uint64_t a, b, c;
    };

    // The text's bytes in three words that, with its length, tell it apart
    // from every other text of 4 to 24 bytes; reads no byte outside it.
    static void load(const char* p, std::size_t len, Words& w) noexcept {
        w.c = 0;
        if (len > 16) {
            std::memcpy(&w.a, p, 8);
            std::memcpy(&w.b, p + 8, 8);
            std::memcpy(&w.c, p + len - 8, 8);
        } else if (len >= 8) {
            std::memcpy(&w.a, p, 8);
            std::memcpy(&w.b, p + len - 8, 8);
        } else {
            std::uint32_t lo, hi;
            std::memcpy(&lo, p, 4);
            std::memcpy(&hi, p + len - 4, 4);
            w.a = lo;
            w.b = hi;
        }
    }

    // Writes the bytes of a text of 7 to 24 bytes that load read into `w`.
    static void store(const Words& w, std::size_t len, char* at) noexcept {
        if (len > 16) {
            std::memcpy(at, &w.a, 8);
            std::memcpy(at + 8, &w.b, 8);
            std::memcpy(at + len - 8, &w.c, 8);
        } else if (len >= 8) {
            std::memcpy(at, &w.a, 8);
            std::memcpy(at + len - 8, &w.b, 8);
        } else {
            const auto lo = static_cast<std::uint32_t>(w.a);
            const auto hi = static_cast<std::uint32_t>(w.b);
            std::memcpy(at, &lo, 4);
            std::memcpy(at + len - 4, &hi, 4);
        }
    }

    struct Slot {
        std::uint64_t a = 0, b = 0, c = 0;
        Text text;  // borrowed; the empty text while the slot is unused
    };

    Slot& slotOf(const Words& w, std::size_t len) const noexcept {
        const std::uint64_t mixed = (w.a ^ (w.b * 0x9E3779B97F4A7C15u) ^ (w.c * 0xC2B2AE3D27D4EB4Fu) ^ len) * 0xFF51AFD7ED558CCDu;
        return slots_[mixed >> shift_];
    }

    NodeStore& store_;
    Scratch& scratch_;
    Slot* slots_ = nullptr;
    std::size_t count_ = 0;  // no cache when 0
    unsigned shift_ = 0;
};

}  // namespace vesk
