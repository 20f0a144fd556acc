// The cells of a row: its values, and its column names in a RowNames beside
// them, position for position.
//
// The rows made together in bulk (the rows of a table as a parse, a
// rebuild or an import makes them) share one RowNames, which their store
// owns and never changes, and keep their values in the store's arena, so
// such a row costs its values alone. The first edit that changes a row's
// names (a new column, a removed cell) gives the row its own copy, which it
// owns and frees: copy on write; a new column also moves the values into a
// block of the row's own, whose room the owned names keep. Changing a value
// leaves the names alone. A shared RowNames holds texts its store keeps (in
// the arena or inline), so an owned copy borrows their bytes for as long as
// the store lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "store/ordered_map.h"
#include "store/seq.h"
#include "store/text.h"

namespace vesk {

// Column names in order, found by name (one by one when few, through a hash
// index beyond).
class RowNames {
public:
    // The pairs of an ordered map without values: the map gives the order
    // and the lookup. A pair is its name alone, 8 bytes where a std::pair
    // took 16: the names the rows of the benchmark's 20 MB document share
    // take 1.05 MB less.
    struct NoValue {};
    struct Name {
        Name(Text&& name, NoValue) noexcept : first(std::move(name)) {}
        Text first;
        [[no_unique_address]] NoValue second;
    };
    static_assert(sizeof(Name) == sizeof(Text));
    using Map = OrderedMap<NoValue, Text, Seq<Name>>;

    // Empty names, shared by rows when `shared` is set, else owned by one.
    explicit RowNames(bool shared) noexcept : shared_(shared) {}
    // Of names a row owns: the room of the block of values the row owns, 0
    // while its values are still in the room the store gave them.
    std::size_t valuesRoom() const noexcept { return valuesRoom_; }
    void setValuesRoom(std::size_t room) noexcept { valuesRoom_ = static_cast<std::uint32_t>(room); }
    RowNames(const RowNames&) = delete;
    RowNames& operator=(const RowNames&) = delete;

    bool shared() const noexcept { return shared_; }
    std::size_t size() const noexcept { return map_.size(); }
    const Text& at(std::size_t pos) const noexcept { return map_.entryAt(pos).first; }
    // Position of the name, or npos.
    std::size_t find(std::string_view name) const noexcept { return map_.find(name); }

    // Appends a name known to be absent. Throws std::bad_alloc with the
    // names unchanged; cannot fail within the room reserved.
    void insertNew(Text name) { map_.insertNew(std::move(name), NoValue{}); }
    // Room for `count` names in all. Throws std::bad_alloc with the names
    // unchanged.
    void reserve(std::size_t count) { map_.reserve(count); }
    // Later names move down one place. Never fails.
    void erase(std::size_t pos) noexcept { map_.erase(pos); }
    // The map itself, for giving names made in bulk their room at once.
    Map& map() noexcept { return map_; }

    // Whether the names are `count` names, nameAt(i) being the i-th.
    template <class NameAt>
    bool equals(std::size_t count, NameAt nameAt) const {
        if (count != size()) return false;
        for (std::size_t i = 0; i < count; ++i) {
            if (at(i).view() != std::string_view(nameAt(i))) return false;
        }
        return true;
    }

private:
    Map map_;
    bool shared_;
    std::uint32_t valuesRoom_ = 0;
};
static_assert(sizeof(RowNames) == 32);

class RowCells {
public:
    static constexpr std::size_t npos = KeyIndex::npos;

    RowCells() noexcept = default;
    RowCells(const RowCells&) = delete;
    RowCells& operator=(const RowCells&) = delete;
    ~RowCells();

    std::size_t size() const noexcept { return names_ ? names_->size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    // Views last until the row's names or values change.
    const Text& nameAt(std::size_t pos) const noexcept { return names_->at(pos); }
    const Text& valueAt(std::size_t pos) const noexcept { return values_[pos]; }
    // Assigning a value changes no name, so shared names stay shared.
    Text& valueAt(std::size_t pos) noexcept { return values_[pos]; }
    // Position of the cell named `name`, or npos.
    std::size_t find(std::string_view name) const noexcept { return names_ ? names_->find(name) : npos; }

    // The row's names, null when it never had any. Rows of one store with
    // the same shared names have the same names, in the same order.
    const RowNames* names() const noexcept { return names_; }

    // Appends a cell whose name is known to be absent. Throws
    // std::bad_alloc, or std::length_error past 2^31 - 1 cells, with the
    // row unchanged.
    void insertNew(Text name, Text value);
    // Removes the cell at `pos`; later cells move down one place. Throws
    // std::bad_alloc, with the row unchanged, when the row must first take
    // its own copy of shared names.
    void erase(std::size_t pos);

    // For rows made in bulk: a row without cells takes `names`, shared
    // names, and `values`, names.size() texts made in room that the row
    // does not own (the store's arena, see NodeStore::rowValuesRoom); both
    // outlive it. The row ends the texts but frees neither.
    void share(RowNames& names, Text* values) noexcept {
        names_ = &names;
        values_ = values;
    }

    // Visits the cells in order as (name, value) pairs of references.
    class const_iterator {
    public:
        const_iterator(const RowCells& cells, std::size_t pos) noexcept : cells_(&cells), pos_(pos) {}
        std::pair<const Text&, const Text&> operator*() const noexcept {
            return {cells_->nameAt(pos_), cells_->valueAt(pos_)};
        }
        const_iterator& operator++() noexcept {
            ++pos_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const noexcept { return pos_ != other.pos_; }

    private:
        const RowCells* cells_;
        std::size_t pos_;
    };
    const_iterator begin() const noexcept { return {*this, 0}; }
    const_iterator end() const noexcept { return {*this, size()}; }

private:
    // A copy, owned and with room for `room` names, of names the row does
    // not own yet (shared or none); null when it owns its names. Throws
    // std::bad_alloc with the row unchanged.
    std::unique_ptr<RowNames> unsharedNames(std::size_t room) const;

    // size() of them: in room the store gave, or in a block of the row's
    // own when its owned names say so (RowNames::valuesRoom); null for a
    // row that never had a cell.
    Text* values_ = nullptr;
    // Shared (the store's) or owned (this row's), as the names say; null
    // for a row that never had a cell.
    RowNames* names_ = nullptr;
};
static_assert(sizeof(RowCells) == 16);

}  // namespace vesk
