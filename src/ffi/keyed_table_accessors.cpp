// Exported accessors of keyed tables: column names, and the rows listed
// under unique row keys, which the keyed table owns.
#include "ffi/accessor_checks.h"
#include "ffi/boundary.h"
#include "ffi/child_edits.h"
#include "ffi/columns.h"

using namespace vesk;

namespace {

// Gives the readers below their slot, or null, which each of them answers with 0 or the empty
// view.
const NodeSlot* foundKeyedTable(const vesk_doc* doc, vesk_node table) noexcept {
    return foundKind(doc, table, VESK_KIND_KEYED_TABLE);
}

}  // namespace

extern "C" {

VESK_API uint64_t vesk_keyed_table_col_count(const vesk_doc* doc, vesk_node table) {
    return columnCount(foundKeyedTable(doc, table));
}

VESK_API uint64_t vesk_keyed_table_row_count(const vesk_doc* doc, vesk_node table) {
    const NodeSlot* s = foundKeyedTable(doc, table);
    // A listed row counts even if its handle is 0, since this is the number of entries.
    return s ? entriesOf(*s)->size() : 0;
}

VESK_API vesk_str vesk_keyed_table_col_name(const vesk_doc* doc, vesk_node table, uint64_t pos) {
    return columnAt(foundKeyedTable(doc, table), pos);
}

VESK_API vesk_str vesk_keyed_table_row_key_at(const vesk_doc* doc, vesk_node table, uint64_t pos) {
    const NodeSlot* s = foundKeyedTable(doc, table);
    // The slot is tested first because entriesOf needs one, then the position, so entryAt is
    // reached only with a listed entry.
    return s && pos < entriesOf(*s)->size() ? viewOf(entriesOf(*s)->entryAt(pos).first) : emptyView();
}

VESK_API vesk_node vesk_keyed_table_row_at(const vesk_doc* doc, vesk_node table, uint64_t pos) {
    const NodeSlot* s = foundKeyedTable(doc, table);
    return s && pos < entriesOf(*s)->size() ? entriesOf(*s)->entryAt(pos).second : 0;
}

VESK_API vesk_node vesk_keyed_table_row_get(const vesk_doc* doc, vesk_node table, const char* key, uint64_t key_len) {
    const NodeSlot* s = foundKeyedTable(doc, table);
    if (!s) return 0;
    const Entries& rows = *entriesOf(*s);
    // A null key is looked up as the empty text, because textArg treats it so.
    const std::size_t p = rows.find(textArg(key, key_len));
    return p != Entries::npos ? rows.entryAt(p).second : 0;
}

VESK_API vesk_status vesk_keyed_table_col_append(vesk_doc* doc, vesk_node table, const char* name, uint64_t name_len) {
    return appendColumn(checkedKind(doc, table, VESK_KIND_KEYED_TABLE), name, name_len);
}

VESK_API vesk_status vesk_keyed_table_row_set(vesk_doc* doc, vesk_node table, const char* key, uint64_t key_len,
                                              vesk_node row) {
    const NodeArg arg = checkedKind(doc, table, VESK_KIND_KEYED_TABLE);
    if (!arg.slot) return arg.status;
    // The table's own status wins when both arguments are wrong. A refused row leaves the entries
    // untouched, since setEntry has not run yet.
    if (!isRowArg(doc->store, row)) return VESK_WRONG_KIND;
    Entries& rows = *entriesOf(*arg.slot);
    // The key argument is a temporary that lives until setEntry returns, and by then a new key has
    // been copied into the entries. If that copy cannot be allocated, the result is VESK_INVALID.
    return guarded(VESK_INVALID, [&] { return setEntry(doc->store, table, rows, textArg(key, key_len), row); });
}

VESK_API vesk_status vesk_keyed_table_row_remove(vesk_doc* doc, vesk_node table, const char* key, uint64_t key_len) {
    const NodeArg arg = checkedKind(doc, table, VESK_KIND_KEYED_TABLE);
    // The key may be a view obtained from this same table: the lookup is over before the entry
    // that holds it is erased.
    return arg.slot ? removeEntry(doc->store, table, *entriesOf(*arg.slot), textArg(key, key_len)) : arg.status;
}

}  // extern "C"
