// Exported accessors of tables: column names, and the rows listed by
// position, which the table owns.
#include "ffi/accessor_checks.h"
#include "ffi/boundary.h"
#include "ffi/child_edits.h"
#include "ffi/columns.h"

using namespace vesk;

namespace {

// Matches plain tables only; a keyed table has its own kind and counts as not found. The column
// readers pass a null result straight on to columnCount and columnAt.
const NodeSlot* foundTable(const vesk_doc* doc, vesk_node table) noexcept {
    return foundKind(doc, table, VESK_KIND_TABLE);
}

}  // namespace

extern "C" {

VESK_API uint64_t vesk_table_col_count(const vesk_doc* doc, vesk_node table) {
    return columnCount(foundTable(doc, table));
}

VESK_API uint64_t vesk_table_row_count(const vesk_doc* doc, vesk_node table) {
    const NodeSlot* s = foundTable(doc, table);
    return s ? itemsOf(*s)->size() : 0;
}

VESK_API vesk_str vesk_table_col_name(const vesk_doc* doc, vesk_node table, uint64_t pos) {
    return columnAt(foundTable(doc, table), pos);
}

// Returns the row's handle, or 0 when the table is not found or pos is at or past the row count.
VESK_API vesk_node vesk_table_row_at(const vesk_doc* doc, vesk_node table, uint64_t pos) {
    const NodeSlot* s = foundTable(doc, table);
    return s && pos < itemsOf(*s)->size() ? (*itemsOf(*s))[pos] : 0;
}

// The check result is handed over whole, failure status included, so appendColumn is what acts on
// a bad table handle.
VESK_API vesk_status vesk_table_col_append(vesk_doc* doc, vesk_node table, const char* name, uint64_t name_len) {
    return appendColumn(checkedKind(doc, table, VESK_KIND_TABLE), name, name_len);
}

VESK_API vesk_status vesk_table_row_append(vesk_doc* doc, vesk_node table, vesk_node row) {
    const NodeArg arg = checkedKind(doc, table, VESK_KIND_TABLE);
    if (!arg.slot) return arg.status;
    // Tested before attaching, so that a node of another kind never enters the row list.
    if (!isRowArg(doc->store, row)) return VESK_WRONG_KIND;
    Items& rows = *itemsOf(*arg.slot);
    return guarded(VESK_INVALID, [&] {
        // The push_back is passed as a callback so that attachNew decides when the row is listed;
        // guarded turns an exception from either into a status.
        return attachNew(doc->store, table, row, [&] { rows.push_back(row); });
    });
}

VESK_API vesk_status vesk_table_row_set(vesk_doc* doc, vesk_node table, uint64_t pos, vesk_node row) {
    const NodeArg arg = checkedKind(doc, table, VESK_KIND_TABLE);
    if (!arg.slot) return arg.status;
    Items& rows = *itemsOf(*arg.slot);
    // Setting replaces and never extends: with two rows, pos 2 is refused. This test precedes the
    // row's, so a call wrong in both reports VESK_OUT_OF_RANGE.
    if (pos >= rows.size()) return VESK_OUT_OF_RANGE;
    if (!isRowArg(doc->store, row)) return VESK_WRONG_KIND;
    return replaceChild(doc->store, table, rows[pos], row);
}

// Unlike vesk_table_row_set, this leaves pos unchecked here and passes it to removeItem along with
// the list.
VESK_API vesk_status vesk_table_row_remove(vesk_doc* doc, vesk_node table, uint64_t pos) {
    const NodeArg arg = checkedKind(doc, table, VESK_KIND_TABLE);
    return arg.slot ? removeItem(doc->store, table, *itemsOf(*arg.slot), pos) : arg.status;
}

}  // extern "C"
