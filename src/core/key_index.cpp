#include "core/key_index.h"

namespace vesk {

void KeyIndex::reserve(std::size_t count) {
    // Keep the load at or below 3/4.
    if (count * 4 <= capacity() * 3) return;
    std::size_t cap = 8;
    while (cap * 3 < count * 4) cap *= 2;
    auto fresh = std::make_unique<Bucket[]>(cap);  // value-initialised: all empty
    const std::size_t mask = cap - 1;
    for (std::size_t i = 0; i < capacity(); ++i) {
        const Bucket b = buckets_[i];
        if (b.pos == 0) continue;
        std::size_t j = b.tag & mask;
        while (fresh[j].pos != 0) j = (j + 1) & mask;
        fresh[j] = b;
    }
    buckets_ = std::move(fresh);
    mask_ = mask;
}

void KeyIndex::insert(std::uint64_t hash, std::size_t pos) noexcept {
    const std::uint32_t tag = tagOf(hash);
    std::size_t i = tag & mask_;
    while (buckets_[i].pos != 0) i = (i + 1) & mask_;
    buckets_[i] = Bucket{static_cast<std::uint32_t>(pos + 1), tag};
    ++size_;
}

std::size_t KeyIndex::slotOf(std::uint64_t hash, std::size_t pos) const noexcept {
    const std::uint32_t want = static_cast<std::uint32_t>(pos + 1);
    std::size_t i = tagOf(hash) & mask_;
    while (buckets_[i].pos != want) i = (i + 1) & mask_;
    return i;
}

void KeyIndex::erase(std::uint64_t hash, std::size_t pos) noexcept {
    std::size_t hole = slotOf(hash, pos);
    // Backward-shift deletion: pull later members of the probe run into the
    // hole whenever their home does not lie between the hole and them.
    for (std::size_t i = (hole + 1) & mask_;; i = (i + 1) & mask_) {
        const Bucket b = buckets_[i];
        if (b.pos == 0) break;
        const std::size_t home = b.tag & mask_;
        const bool homeInGap = ((i - home) & mask_) < ((i - hole) & mask_);
        if (homeInGap) continue;
        buckets_[hole] = b;
        hole = i;
    }
    buckets_[hole] = Bucket{0, 0};
    --size_;
}

void KeyIndex::move(std::uint64_t hash, std::size_t from, std::size_t to) noexcept {
    buckets_[slotOf(hash, from)].pos = static_cast<std::uint32_t>(to + 1);
}

void KeyIndex::shiftInPlace(std::size_t first, std::size_t last, std::ptrdiff_t delta) noexcept {
    // Stored values are position + 1; unsigned wrap-around makes one
    // comparison test the range and one addition apply a negative delta.
    // Without a branch: which buckets hold moved keys is random.
    const auto lo = static_cast<std::uint32_t>(first + 1);
    const auto span = static_cast<std::uint32_t>(last - first);
    const auto step = static_cast<std::uint32_t>(delta);
    Bucket* const b = buckets_.get();
    const std::size_t n = capacity();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t moved = b[i].pos - lo < span;
        b[i].pos += step & (0u - moved);
    }
}

void KeyIndex::clear() noexcept {
    for (std::size_t i = 0; i < capacity(); ++i) buckets_[i] = Bucket{0, 0};
    size_ = 0;
}

}  // namespace vesk
