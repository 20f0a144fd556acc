/*
 * Renders results of the C API as comparable text, builds a small sample document, and runs
 * table-driven checks of bad arguments against it. For each member a fresh sample is built and its
 * store is rendered as text. The member is then called with one bad document, handle, kind or
 * argument at a time. After each call both the answer and the store's rendering are compared, so a
 * call that answers correctly but alters the store still fails.
 */
#include "support/accessor_cases.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ffi/boundary.h"
#include "ffi/document.h"
#include "support/store_check.h"

namespace vesk::test {

std::string status(vesk_status s) { return "status " + std::to_string(s); }
std::string node(vesk_node h) { return "node " + std::to_string(h); }
std::string count(std::uint64_t n) { return "count " + std::to_string(n); }

// Reads the byte at ptr[len], one past the counted text, so a non-empty view must come from
// storage that extends at least that far. An empty view is matched by pointer, not by content.
std::string view(vesk_str v) {
    if (!v.ptr) return "null view";
    if (v.len == 0) return v.ptr == emptyView().ptr ? kEmpty : "empty view not static";
    if (v.ptr[v.len] != '\0') return "view without NUL";
    return "view '" + std::string(v.ptr, v.len) + "'";
}

const char* keyFor(std::uint64_t arg) { return arg == 0 ? "k" : "absent"; }
// Must match the strings in keyFor: 1 for "k", 6 for "absent".
std::uint64_t keyLen(std::uint64_t arg) { return arg == 0 ? 1 : 6; }

Sample::Sample() : doc(vesk_doc_new()) {
    string = vesk_new_string(doc, "s", 1);
    block = vesk_new_block(doc);
    vesk_map_set(doc, block, "k", 1, vesk_new_string(doc, "v", 1));
    array = vesk_new_array(doc);
    vesk_array_push(doc, array, vesk_new_string(doc, "v", 1));
    table = vesk_new_table(doc);
    vesk_table_col_append(doc, table, "k", 1);
    const vesk_node tableRow = vesk_new_row(doc);
    vesk_row_set(doc, tableRow, "k", 1, "v", 1);
    vesk_table_row_append(doc, table, tableRow);
    keyedTable = vesk_new_keyed_table(doc);
    vesk_keyed_table_col_append(doc, keyedTable, "k", 1);
    const vesk_node keyedRow = vesk_new_row(doc);
    vesk_row_set(doc, keyedRow, "k", 1, "v", 1);
    vesk_keyed_table_row_set(doc, keyedTable, "k", 1, keyedRow);
    row = vesk_new_row(doc);
    vesk_row_set(doc, row, "k", 1, "v", 1);
    spareRow = vesk_new_row(doc);
    // Attaching the string to the root and then removing it leaves a handle to a released slot.
    // This comes last, so no node created here can take that slot afterwards.
    released = vesk_new_string(doc, "gone", 4);
    vesk_map_set(doc, vesk_doc_root(doc), "gone", 4, released);
    vesk_map_remove(doc, vesk_doc_root(doc), "gone", 4);
}

Sample::~Sample() { vesk_doc_free(doc); }

vesk_node Sample::of(unsigned kind) const {
    switch (kind) {
        case VESK_KIND_STRING: return string;
        case VESK_KIND_BLOCK: return block;
        case VESK_KIND_ARRAY: return array;
        case VESK_KIND_TABLE: return table;
        case VESK_KIND_KEYED_TABLE: return keyedTable;
        case VESK_KIND_ROW: return row;
        // VESK_KIND_NONE lands here, so a member that accepts it is also tried on the released
        // slot.
        default: return released;
    }
}

void checkBadArguments(const std::vector<Member>& family) {
    const unsigned kinds[] = {VESK_KIND_STRING, VESK_KIND_BLOCK, VESK_KIND_ARRAY,
                              VESK_KIND_TABLE,  VESK_KIND_KEYED_TABLE, VESK_KIND_ROW};
    for (const Member& m : family) {
        Sample s;
        ASSERT_EQ(storeProblems(s.doc->store), "") << m.name;
        const std::string before = describeStore(s.doc->store);
        // The search result is dereferenced unchecked: accepts must list at least one kind other
        // than VESK_KIND_NONE.
        const vesk_node good = s.of(*std::find_if(m.accepts.begin(), m.accepts.end(),
                                                   [](unsigned k) { return k != VESK_KIND_NONE; }));
        // The store comparison uses the sample even when doc is null.
        const auto expect = [&](const std::string& what, vesk_doc* doc, vesk_node h, std::uint64_t arg,
                                const std::string& want) {
            EXPECT_EQ(m.call(doc, h, arg, s.spareRow), want) << m.name << " with " << what;
            EXPECT_EQ(describeStore(s.doc->store), before) << m.name << " with " << what << " changed the store";
        };
        expect("a null document", nullptr, good, 0, m.badDoc);
        expect("handle 0", s.doc, 0, 0, m.badHandle);
        // Equal to the slot count, so one past the last slot index.
        const auto slots = static_cast<vesk_node>(s.doc->store.slotCount());
        expect("the slot count as handle", s.doc, slots, 0, m.badHandle);
        expect("the largest handle", s.doc, 0xFFFFFFFFu, 0, m.badHandle);
        const auto accepts = [&](unsigned k) { return std::count(m.accepts.begin(), m.accepts.end(), k) != 0; };
        if (!accepts(VESK_KIND_NONE)) expect("a released slot", s.doc, s.released, 0, m.wrongKind);
        for (unsigned k : kinds) {
            if (!accepts(k)) expect("a node of kind " + std::to_string(k), s.doc, s.of(k), 0, m.wrongKind);
        }
        if (m.beyond.empty()) continue;
        // For members that take a key, both 1 and UINT64_MAX select "absent".
        for (unsigned k : m.accepts) {
            // Every sample container holds one element.
            expect("argument 1 on kind " + std::to_string(k), s.doc, s.of(k), 1, m.beyond);
            expect("the largest argument on kind " + std::to_string(k), s.doc, s.of(k), UINT64_MAX, m.beyond);
        }
    }
}

}  // namespace vesk::test
