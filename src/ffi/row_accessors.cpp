// Exported accessors of rows: cells (column name and value texts) by
// position and by column name, and the row's comment. Cells are text, so
// nothing here attaches or releases a node.
#include <string>

#include "ffi/accessor_checks.h"
#include "ffi/boundary.h"
#include "ffi/text_edit.h"

using namespace vesk;

namespace {

// Null when the handle does not name a row, which the readers below turn into 0 or an empty view.
// The setters go through checkedKind instead, because they have a status to return.
const Cells* foundCells(const vesk_doc* doc, vesk_node row) noexcept {
    const NodeSlot* s = foundKind(doc, row, VESK_KIND_ROW);
    return s ? cellsOf(*s) : nullptr;
}

}  // namespace

extern "C" {

// A result of 0 can mean a row without cells as well as a handle that is no row.
VESK_API uint64_t vesk_row_col_count(const vesk_doc* doc, vesk_node row) {
    const Cells* cells = foundCells(doc, row);
    return cells ? cells->size() : 0;
}

// Positions count from 0, so a row of two cells answers for 0 and 1 and gives the empty view from
// 2 on.
VESK_API vesk_str vesk_row_col_name_at(const vesk_doc* doc, vesk_node row, uint64_t pos) {
    const Cells* cells = foundCells(doc, row);
    return cells && pos < cells->size() ? viewOf(cells->nameAt(pos)) : emptyView();
}

VESK_API vesk_str vesk_row_col_value_at(const vesk_doc* doc, vesk_node row, uint64_t pos) {
    const Cells* cells = foundCells(doc, row);
    return cells && pos < cells->size() ? viewOf(cells->valueAt(pos)) : emptyView();
}

// An absent column and a present one holding empty text can look alike here; walking the names by
// position tells them apart.
VESK_API vesk_str vesk_row_get(const vesk_doc* doc, vesk_node row, const char* col, uint64_t col_len) {
    const Cells* cells = foundCells(doc, row);
    // npos stands for both "no such row" and "no such column", so the next line dereferences cells
    // only after a successful find.
    const std::size_t p = cells ? cells->find(textArg(col, col_len)) : Cells::npos;
    return p != Cells::npos ? viewOf(cells->valueAt(p)) : emptyView();
}

VESK_API vesk_str vesk_row_comment_get(const vesk_doc* doc, vesk_node row) {
    const NodeSlot* s = foundKind(doc, row, VESK_KIND_ROW);
    return s ? viewOf(doc->store.comment(row)) : emptyView();
}

// Overwrites the value when the column exists, leaving its name and position alone, and otherwise
// inserts a new cell. A failed handle check returns before anything is touched.
VESK_API vesk_status vesk_row_set(vesk_doc* doc, vesk_node row, const char* col, uint64_t col_len, const char* value,
                                  uint64_t value_len) {
    const NodeArg arg = checkedKind(doc, row, VESK_KIND_ROW);
    if (!arg.slot) return arg.status;
    Cells& cells = *cellsOf(*arg.slot);
    const TextArg column = textArg(col, col_len);
    const std::size_t p = cells.find(column);
    // No guarded wrapper is needed on this path: replaceText has its own and keeps the old value
    // when the copy fails.
    if (p != Cells::npos) return replaceText(cells.valueAt(p), value, value_len);
    return guarded(VESK_INVALID, [&] {
        // Both copies are complete before insertNew is entered, so a failed copy leaves the row
        // without a half-made cell. The find above has already established that the name is new to
        // the row.
        Text name = Text::copy(column);
        cells.insertNew(std::move(name), Text::copy(textArg(value, value_len)));
        return VESK_OK;
    });
}

VESK_API vesk_status vesk_row_remove(vesk_doc* doc, vesk_node row, const char* col, uint64_t col_len) {
    const NodeArg arg = checkedKind(doc, row, VESK_KIND_ROW);
    if (!arg.slot) return arg.status;
    Cells& cells = *cellsOf(*arg.slot);
    const std::size_t p = cells.find(textArg(col, col_len));
    // Removing the same column twice therefore gives VESK_OK, then VESK_NOT_FOUND.
    if (p == Cells::npos) return VESK_NOT_FOUND;
    // A row sharing its names copies them first, which may fail.
    return guarded(VESK_INVALID, [&] {
        cells.erase(p);
        return VESK_OK;
    });
}

VESK_API vesk_status vesk_row_comment_set(vesk_doc* doc, vesk_node row, const char* text, uint64_t len) {
    const NodeArg arg = checkedKind(doc, row, VESK_KIND_ROW);
    return arg.slot ? replaceComment(doc->store, row, text, len) : arg.status;
}

}  // extern "C"
