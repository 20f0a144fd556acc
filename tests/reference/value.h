// The core value model: VeskValue with its comment, Block and Array.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "reference/map.h"
#include "reference/table.h"

namespace vesk {

class VeskValue;
using ValuePtr = std::unique_ptr<VeskValue>;

// Keyed entries owning their values. Destruction is iterative, so a block
// nested a million levels deep does not exhaust the stack.
class Block : public Map<ValuePtr> {
public:
    Block() noexcept = default;
    Block(Block&&) noexcept = default;
    Block& operator=(Block&&) noexcept = default;
    ~Block();
};

class Array {
public:
    Array() noexcept = default;
    Array(Array&&) noexcept = default;
    Array& operator=(Array&&) noexcept = default;
    ~Array();

    // Moves the value (alternative and comment) into a new item at the end.
    void append(VeskValue&& value);

    std::vector<ValuePtr> items;
    std::string headerComment;
};

class VeskValue {
public:
    // Kind numbers are the positions of the alternatives.
    enum Kind : std::size_t { String = 0, BlockKind = 1, ArrayKind = 2, TableKind = 3, KeyedTableKind = 4 };
    using Storage = std::variant<std::string, Block, Array, Table, KeyedTable>;

    VeskValue() noexcept = default;
    explicit VeskValue(std::string s) noexcept : value(std::move(s)) {}
    explicit VeskValue(Block b) noexcept : value(std::move(b)) {}
    explicit VeskValue(Array a) noexcept : value(std::move(a)) {}
    explicit VeskValue(Table t) noexcept : value(std::move(t)) {}
    explicit VeskValue(KeyedTable t) noexcept : value(std::move(t)) {}
    VeskValue(VeskValue&&) noexcept = default;
    VeskValue& operator=(VeskValue&&) noexcept = default;
    VeskValue(const VeskValue&) = delete;
    VeskValue& operator=(const VeskValue&) = delete;

    // 0 to 4; std::variant_npos when a failed move left no alternative.
    std::size_t kind() const noexcept { return value.index(); }

    std::string& asString();
    const std::string& asString() const;
    Block& asBlock();
    const Block& asBlock() const;
    Array& asArray();
    const Array& asArray() const;
    Table& asTable();
    const Table& asTable() const;
    KeyedTable& asKeyedTable();
    const KeyedTable& asKeyedTable() const;

    Storage value;
    std::string comment;
};

}  // namespace vesk
