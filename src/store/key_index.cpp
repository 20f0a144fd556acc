#include "store/key_index.h"

namespace vesk {

void KeyIndex::reserve(std::size_t count) {
    // Keep the load at or below 3/4.
    if (count * 4 <= capacity() * 3) return;
    std::size_t cap = 8;
    while (cap * 3 < count * 4) cap *= 2;
    auto fresh = std::make_unique<Bucket[]>(cap + 1);  // value-initialised: all empty
    const std::size_t mask = cap - 1;
    Bucket* const to = fresh.get() + 1;
    for (std::size_t i = 0; i < capacity(); ++i) {
        const Bucket b = table()[i];
        if (b.pos == 0) continue;
        std::size_t j = b.tag & mask;
        while (to[j].pos != 0) j = (j + 1) & mask;
        to[j] = b;
    }
    fresh[0] = Bucket{static_cast<std::uint32_t>(mask), static_cast<std::uint32_t>(gap())};
    buckets_ = std::move(fresh);
}

void KeyIndex::insert(std::uint64_t hash, std::size_t pos) noexcept {
    const std::uint32_t tag = tagOf(hash);
    const std::size_t mask = this->mask();
    Bucket* const b = table();
    std::size_t i = tag & mask;
    while (b[i].pos != 0) i = (i + 1) & mask;
    b[i] = Bucket{static_cast<std::uint32_t>(pos + 1), tag};
}

std::size_t KeyIndex::slotOf(std::uint64_t hash, std::size_t pos) const noexcept {
    const std::uint32_t want = static_cast<std::uint32_t>(pos + 1);
    const std::size_t mask = this->mask();
    std::size_t i = tagOf(hash) & mask;
    while (table()[i].pos != want) i = (i + 1) & mask;
    return i;
}

void KeyIndex::erase(std::uint64_t hash, std::size_t pos) noexcept {
    std::size_t hole = slotOf(hash, pos);
    const std::size_t mask = this->mask();
    Bucket* const t = table();
    // Backward-shift deletion: pull later members of the probe run into the
    // hole whenever their home does not lie between the hole and them.
    for (std::size_t i = (hole + 1) & mask;; i = (i + 1) & mask) {
        const Bucket b = t[i];
        if (b.pos == 0) break;
        const std::size_t home = b.tag & mask;
        const bool homeInGap = ((i - home) & mask) < ((i - hole) & mask);
        if (homeInGap) continue;
        t[hole] = b;
        hole = i;
    }
    t[hole] = Bucket{0, 0};
}

void KeyIndex::move(std::uint64_t hash, std::size_t from, std::size_t to) noexcept {
    table()[slotOf(hash, from)].pos = static_cast<std::uint32_t>(to + 1);
}

void KeyIndex::shiftInPlace(std::size_t first, std::size_t last, std::ptrdiff_t delta) noexcept {
    if (!buckets_) return;  // no table: nothing recorded
    // Stored values are position + 1; unsigned wrap-around makes one
    // comparison test the range and one addition apply a negative delta.
    // Without a branch: which buckets hold moved keys is random.
    const auto lo = static_cast<std::uint32_t>(first + 1);
    const auto span = static_cast<std::uint32_t>(last - first);
    const auto step = static_cast<std::uint32_t>(delta);
    Bucket* const b = table();
    const std::size_t n = capacity();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t moved = b[i].pos - lo < span;
        b[i].pos += step & (0u - moved);
    }
}

void KeyIndex::clear() noexcept {
    if (!buckets_) return;
    for (std::size_t i = 0; i < capacity(); ++i) table()[i] = Bucket{0, 0};
}

}  // namespace vesk
