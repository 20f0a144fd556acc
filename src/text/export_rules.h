// How a node store reads as a document: which listed children count, what
// each reads as, and which rows a table accepts. The store writer and the
// whole-document ordering both see the store through these rules:
// a container's child counts only when the container owns it; any other
// listed handle reads as the empty string without a comment in a block or
// array and is left out of a table or keyed table, as is an owned child of
// those that is no row; a row met where a value is expected reads as the
// empty string carrying the row's comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/node_store.h"

namespace vesk {

// The slot of `child` when `container` owns it, else null. The view lives
// until the store next changes.
inline const NodeSlot* ownedChild(const NodeStore& store, vesk_node container, vesk_node child) noexcept {
    return store.owns(container, child) ? store.slotAt(child) : nullptr;
}

// The owned row that a table or keyed table `container` lists as `child`,
// or null for anything it leaves out.
inline const NodeSlot* ownedRow(const NodeStore& store, vesk_node container, vesk_node child) noexcept {
    const NodeSlot* r = ownedChild(store, container, child);
    return r && r->kind == VESK_KIND_ROW ? r : nullptr;
}

// Whether a block entry or array item whose owned slot is `owned` (null when
// not owned) reads as a block, array, table or keyed table; everything else
// reads as a string.
inline bool readsAsContainer(const NodeSlot* owned) noexcept { return owned && isContainerKind(owned->kind); }

// The failures of a table's rows, when a document is written or ordered.
// The C interface reports them as "exception: " and the exception's text;
// callers match on those words, so the three texts below are produced here
// alone and never change:
//   Table::append — unknown field 'F'           (std::invalid_argument)
//   Table::append — missing required field 'F'  (std::invalid_argument)
//   OrderedMap::at — key not found: F           (std::out_of_range)
// The first two come from TableRowCheck, the third from missingCell.

// The check every owned row of a table passes before it is written or
// ordered: its cells name exactly the table's columns, a column listed twice
// counting once. The columns must outlive the check.
class TableRowCheck {
public:
    // The store must not change while the check is in use.
    explicit TableRowCheck(const Columns& columns) noexcept : columns_(columns) {}

    // Throws std::invalid_argument, "unknown field" for the first cell (in
    // cell order) that names no column, else "missing required field" for
    // the smallest column (by bytes) that no cell names. May throw
    // std::bad_alloc.
    void check(const Cells& cells);

private:
    const Columns& columns_;
    // The columns sorted without repeats, built at the first row whose cells
    // do not simply follow the columns.
    std::vector<std::string_view> set_;
    bool setBuilt_ = false;
    // The names of the last row that passed: rows sharing them pass too.
    const RowNames* passed_ = nullptr;
};

// A row of a keyed table has no cell for `column`, a column of the table's
// first row, which the writer puts in every row: throws std::out_of_range
// "key not found".
[[noreturn]] void missingCell(std::string_view column);

}  // namespace vesk
