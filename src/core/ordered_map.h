// OrderedMap: string keys in first-insertion order, found through a hash
// index of positions. Used for block entries, row cells and keyed-table rows,
// in the core model and in the node store alike. The key type K holds text
// and converts to std::string_view: std::string in the core model, the
// store's compact Text in the node store.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/key_index.h"

namespace vesk {

template <class V, class K = std::string>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    static constexpr std::size_t npos = KeyIndex::npos;

    OrderedMap() noexcept = default;
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    auto begin() noexcept { return entries_.begin(); }
    auto end() noexcept { return entries_.end(); }
    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }
    Entry& entryAt(std::size_t pos) noexcept { return entries_[pos]; }
    const Entry& entryAt(std::size_t pos) const noexcept { return entries_[pos]; }

    // The pairs themselves, for reordering in place; call reindex afterwards.
    std::vector<Entry>& entries() noexcept { return entries_; }
    const std::vector<Entry>& entries() const noexcept { return entries_; }

    // Position of the key, or npos.
    std::size_t find(std::string_view key) const noexcept {
        return index_.find(key, hashKey(key), [this](std::size_t p) -> std::string_view {
            return std::string_view(entries_[p].first);
        });
    }
    bool contains(std::string_view key) const noexcept { return find(key) != npos; }

    // Get or insert: a new key goes last, holding a default value. On failure
    // (lack of memory) nothing changes.
    V& operator[](std::string_view key) {
        const std::uint64_t hash = hashKey(key);
        const std::size_t found = index_.find(key, hash, [this](std::size_t p) -> std::string_view {
            return std::string_view(entries_[p].first);
        });
        if (found != npos) return entries_[found].second;
        return append(K(key), hash, V{});
    }

    // Appends a key known to be absent. On failure nothing changes.
    V& insertNew(K key, V value) {
        const std::uint64_t hash = hashKey(key);
        return append(std::move(key), hash, std::move(value));
    }

    V& at(std::string_view key) { return entries_[checkedFind(key)].second; }
    const V& at(std::string_view key) const { return entries_[checkedFind(key)].second; }

    // Removes the pair at `pos`; later pairs move down one place and their
    // recorded positions follow. Never fails.
    void erase(std::size_t pos) noexcept {
        index_.erase(hashKey(entries_[pos].first), pos);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
        for (std::size_t q = pos; q < entries_.size(); ++q) {
            index_.move(hashKey(entries_[q].first), q + 1, q);
        }
    }

    // Records every key anew at its current position, after the pairs were
    // reordered. Never fails: the index already has room for every key.
    void reindex() noexcept {
        index_.clear();
        for (std::size_t p = 0; p < entries_.size(); ++p) {
            index_.insert(hashKey(entries_[p].first), p);
        }
    }

    void reserve(std::size_t count) {
        entries_.reserve(count);
        index_.reserve(count);
    }

private:
    V& append(K&& key, std::uint64_t hash, V&& value) {
        // Room first, so that recording the pair cannot fail half-way.
        if (entries_.size() == entries_.capacity()) {
            entries_.reserve(entries_.empty() ? 4 : entries_.size() * 2);
        }
        index_.reserve(entries_.size() + 1);
        index_.insert(hash, entries_.size());
        entries_.emplace_back(std::move(key), std::move(value));
        return entries_.back().second;
    }

    std::size_t checkedFind(std::string_view key) const {
        const std::size_t p = find(key);
        if (p == npos) {
            throw std::out_of_range("OrderedMap::at \xE2\x80\x94 key not found: " + std::string(key));
        }
        return p;
    }

    std::vector<Entry> entries_;
    KeyIndex index_;
};

}  // namespace vesk
