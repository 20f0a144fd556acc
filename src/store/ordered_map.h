// OrderedMap: string keys in first-insertion order, found through a hash
// index of positions once there are more than a few (a handful of keys is
// searched faster one by one, and most maps are small). Used for block
// entries, row cells, keyed-table rows and weight tables. The key type K
// holds text and converts to std::string_view: the store's compact Text in
// the node store, std::string elsewhere.
// The pairs' Storage is a std::vector, or any sequence with its operations
// used here (the node store's Seq).
//
// The pairs sit in one vector. In a map with an index they may follow a gap
// of emptied slots left by removals at the front: removing the first pair
// only widens the gap. The index records each key's slot in the vector, so
// widening the gap moves no key; positions seen from outside (find, entryAt,
// iteration) count from the first pair. The gap is closed once it outgrows
// the pairs, which keeps the cost amortised and the memory within twice the
// pairs. The index keeps the gap's size, so the map itself is the vector
// and one pointer; a map without an index has no gap, and its few pairs
// simply move down when the first goes. Only the inserting operations and
// reserve allocate; erase and reindex never fail.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/key_index.h"

namespace vesk {

// Storage's elements are std::pair<K, V> or alike: a `first` and a `second`,
// made from a key and a value.
template <class V, class K = std::string, class Storage = std::vector<std::pair<K, V>>>
class OrderedMap {
public:
    using Entry = typename Storage::value_type;
    static constexpr std::size_t npos = KeyIndex::npos;
    // Up to this many keys are found without an index: comparing lengths
    // first, a scan of a few cache lines costs about what hashing the key
    // does, and the index of a map of this size would take more memory than
    // its pairs.
    static constexpr std::size_t kLinearKeys = 16;

    OrderedMap() noexcept = default;
    OrderedMap(OrderedMap&& other) noexcept
        : entries_(std::move(other.entries_)), index_(std::move(other.index_)) {}
    OrderedMap& operator=(OrderedMap&& other) noexcept {
        entries_ = std::exchange(other.entries_, {});
        index_ = std::move(other.index_);
        return *this;
    }

    std::size_t size() const noexcept { return entries_.size() - head(); }
    bool empty() const noexcept { return size() == 0; }

    auto begin() noexcept { return entries_.begin() + gap(); }
    auto end() noexcept { return entries_.end(); }
    auto begin() const noexcept { return entries_.begin() + gap(); }
    auto end() const noexcept { return entries_.end(); }
    Entry& entryAt(std::size_t pos) noexcept { return entries_[head() + pos]; }
    const Entry& entryAt(std::size_t pos) const noexcept { return entries_[head() + pos]; }

    // The pairs themselves, for reordering in place; call reindex afterwards.
    // Closes the gap first, so the vector holds the pairs alone.
    Storage& entries() noexcept {
        closeGap();
        return entries_;
    }
    // The pairs, read-only; the view lasts until the map changes.
    std::span<const Entry> entries() const noexcept { return {entries_.data() + head(), size()}; }

    // Position of the key, or npos.
    std::size_t find(std::string_view key) const noexcept {
        const std::size_t slot = findSlot(key);
        return slot == npos ? npos : slot - head();
    }
    bool contains(std::string_view key) const noexcept { return find(key) != npos; }

    // Get or insert: a new key goes last, holding a default value. On failure
    // (lack of memory) nothing changes.
    V& operator[](std::string_view key) {
        const std::size_t slot = findSlot(key);
        if (slot != npos) return entries_[slot].second;
        return append(K(key), V{});
    }

    // Appends a key known to be absent. On failure nothing changes.
    V& insertNew(K key, V value) { return append(std::move(key), std::move(value)); }

    // Removes the pair at `pos`; later pairs move down one place and their
    // recorded positions follow. In a map with an index, whichever side of
    // `pos` is shorter moves in the vector: the earlier pairs move up one
    // slot into the gap, or the later ones down one slot; without an index
    // (a few pairs) the later ones move. Never fails.
    void erase(std::size_t pos) noexcept {
        const std::size_t start = head();
        const std::size_t slot = start + pos;
        const auto at = begin() + static_cast<std::ptrdiff_t>(pos);
        if (!index_.built()) {
            std::move(at + 1, end(), at);
            entries_.pop_back();
            return;
        }
        index_.erase(hashKey(entries_[slot].first), slot);
        if (pos < size() - 1 - pos) {
            std::move_backward(begin(), at, at + 1);
            index_.shift(start, slot, 1, keyAtSlot());
            vacate(entries_[start]);
            index_.setGap(start + 1);
        } else {
            std::move(at + 1, end(), at);
            index_.shift(slot + 1, entries_.size(), -1, keyAtSlot());
            entries_.pop_back();
        }
        if (head() > size()) closeGap();
    }

    // Records every key anew at its current position, after the pairs were
    // reordered. Never fails: the index already has room for every key.
    void reindex() noexcept {
        if (!index_.built()) return;
        index_.clear();
        for (std::size_t slot = head(); slot < entries_.size(); ++slot) {
            index_.insert(hashKey(entries_[slot].first), slot);
        }
    }

    // Takes `index` as the map's index: it must record exactly the map's
    // keys at their positions with no gap, in a map without a gap (an index
    // built while the pairs were gathered, for pairs placed through
    // entries()). Never fails.
    void adoptIndex(KeyIndex&& index) noexcept { index_ = std::move(index); }

    // Whether the map keeps a hash index of its keys (large maps do).
    bool indexed() const noexcept { return index_.built(); }
    // Frees the index alone, for a map about to go whose pairs need no
    // ending (see NodeStore's stores built in bulk): the map is not to be
    // used after.
    void dropIndex() noexcept { index_ = KeyIndex(); }

    // Room for `count` pairs in all, so that inserting up to `count` pairs
    // cannot fail. On failure nothing changes.
    void reserve(std::size_t count) {
        entries_.reserve(head() + count);
        if (index_.built() || count > kLinearKeys) buildIndex(count);
    }

private:
    // Slots in the gap; always 0 without an index.
    std::size_t head() const noexcept { return index_.gap(); }
    std::ptrdiff_t gap() const noexcept { return static_cast<std::ptrdiff_t>(head()); }

    // Keys by slot of the vector, as the index records them.
    auto keyAtSlot() const noexcept {
        return [this](std::size_t slot) -> std::string_view { return std::string_view(entries_[slot].first); };
    }

    // The slot of the key, or npos: through the index when there is one.
    std::size_t findSlot(std::string_view key) const noexcept {
        if (index_.built()) return index_.find(key, hashKey(key), keyAtSlot());
        for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
            if (std::string_view(entries_[slot].first) == key) return slot;
        }
        return npos;
    }

    // Makes the index hold every key with room for `count` keys in all; a
    // fresh index starts with no gap, as a map without one has none.
    // On failure nothing changes.
    void buildIndex(std::size_t count) {
        if (index_.built()) {
            index_.reserve(count);
            return;
        }
        KeyIndex fresh;
        fresh.reserve(count > size() ? count : size());
        for (std::size_t slot = 0; slot < entries_.size(); ++slot) fresh.insert(hashKey(entries_[slot].first), slot);
        index_ = std::move(fresh);
    }

    // Frees what a slot joining the gap still holds (a moved-from string may
    // keep the buffer of the string moved into its place).
    static void vacate(Entry& e) noexcept { Entry dropped(std::move(e)); }

    // Moves the pairs to the front of the vector; their recorded slots follow.
    void closeGap() noexcept {
        const std::size_t start = head();
        if (start == 0) return;
        entries_.erase(entries_.begin(), begin());
        index_.shift(start, start + entries_.size(), -gap(), keyAtSlot());
        index_.setGap(0);
    }

    V& append(K&& key, V&& value) {
        // Room first, so that recording the pair cannot fail half-way.
        if (entries_.size() == entries_.capacity()) {
            entries_.reserve(entries_.empty() ? 4 : entries_.size() * 2);
        }
        if (index_.built() || size() + 1 > kLinearKeys) {
            buildIndex(size() + 1);
            index_.insert(hashKey(key), entries_.size());
        }
        entries_.emplace_back(std::move(key), std::move(value));
        return entries_.back().second;
    }

    Storage entries_;  // the gap, then the pairs in order
    KeyIndex index_;   // key -> slot in entries_, and the gap's size
};

}  // namespace vesk
