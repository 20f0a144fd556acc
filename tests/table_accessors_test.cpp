// Tables through the C interface: columns, and rows attached by handle,
// replaced and removed by position.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ffi/document.h"
#include "support/accessor_cases.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// Each test starts from a table already attached to the root under "t" and holding the single
// column "name". Counts in the tests include that column, and removing "t" releases the table.
struct TableFixture : ::testing::Test {
    TableFixture() : doc(vesk_doc_new()), table(vesk_new_table(doc)) {
        vesk_map_set(doc, vesk_doc_root(doc), "t", 1, table);
        vesk_table_col_append(doc, table, "name", 4);
    }
    ~TableFixture() override {
        // The store is checked before the document is freed. A failed EXPECT does not return, so
        // the free below still runs.
        EXPECT_EQ(storeProblems(doc->store), "");
        vesk_doc_free(doc);
    }
    // The row comes back unattached, with its one cell filled; the test decides where it goes. The
    // name must end in NUL, because strlen measures it.
    vesk_node row(const char* name) {
        const vesk_node r = vesk_new_row(doc);
        vesk_row_set(doc, r, "name", 4, name, std::strlen(name));
        return r;
    }
    // Reads the handles back through the interface in position order, so one comparison covers
    // both the number of rows and their places.
    std::vector<vesk_node> rows() const {
        std::vector<vesk_node> out;
        for (std::uint64_t i = 0; i < vesk_table_row_count(doc, table); ++i) {
            out.push_back(vesk_table_row_at(doc, table, i));
        }
        return out;
    }
    vesk_doc* doc;
    vesk_node table;
};

}  // namespace

TEST(TableAccessors, BadArguments) {
    // Results become text here, so that counts, views, handles and statuses can share one table of
    // expectations.
    const std::string invalid = status(VESK_INVALID), wrong = status(VESK_WRONG_KIND);
    const std::vector<unsigned> table = {VESK_KIND_TABLE};
    // The last expectation of each case concerns the position. The four calls that use pos name a
    // result for it, and the four that ignore pos leave it empty. Readers answer bad arguments
    // with an empty or zero value, writers with a status.
    checkBadArguments({
        {"vesk_table_col_count", table,
         [](vesk_doc* d, vesk_node h, auto, auto) { return count(vesk_table_col_count(d, h)); },
         count(0), count(0), count(0), ""},
        {"vesk_table_row_count", table,
         [](vesk_doc* d, vesk_node h, auto, auto) { return count(vesk_table_row_count(d, h)); },
         count(0), count(0), count(0), ""},
        {"vesk_table_col_name", table,
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return view(vesk_table_col_name(d, h, pos)); },
         kEmpty, kEmpty, kEmpty, kEmpty},
        {"vesk_table_row_at", table,
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return node(vesk_table_row_at(d, h, pos)); },
         node(0), node(0), node(0), node(0)},
        {"vesk_table_col_append", table,
         [](vesk_doc* d, vesk_node h, auto, auto) { return status(vesk_table_col_append(d, h, "c", 1)); },
         invalid, invalid, wrong, ""},
        {"vesk_table_row_append", table,
         [](vesk_doc* d, vesk_node h, auto, vesk_node spare) { return status(vesk_table_row_append(d, h, spare)); },
         invalid, invalid, wrong, ""},
        {"vesk_table_row_set", table,
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, vesk_node spare) {
             return status(vesk_table_row_set(d, h, pos, spare));
         },
         invalid, invalid, wrong, status(VESK_OUT_OF_RANGE)},
        {"vesk_table_row_remove", table,
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return status(vesk_table_row_remove(d, h, pos)); },
         invalid, invalid, wrong, status(VESK_OUT_OF_RANGE)},
    });
}

// The row argument of the three row attachers, checked after the container.
TEST(TableAccessors, RowArgumentChecks) {
    Sample s;
    vesk_doc* d = s.doc;
    // Handles run from 0 to slotCount() - 1, so this is the smallest one beyond the store.
    const auto slots = static_cast<vesk_node>(d->store.slotCount());
    struct Case {
        const char* name;
        std::function<vesk_status(vesk_node container, vesk_node row)> call;
        vesk_node container;
    };
    // Each call is bound to a container it accepts. Position 0 exists in the sample table, so a
    // refusal can only come from the row argument.
    const Case attachers[] = {
        {"vesk_table_row_append", [&](vesk_node t, vesk_node r) { return vesk_table_row_append(d, t, r); }, s.table},
        {"vesk_table_row_set", [&](vesk_node t, vesk_node r) { return vesk_table_row_set(d, t, 0, r); }, s.table},
        {"vesk_keyed_table_row_set",
         [&](vesk_node t, vesk_node r) { return vesk_keyed_table_row_set(d, t, "k", 1, r); }, s.keyedTable},
    };
    // Handles that name no live node come first, then live nodes of kinds other than row.
    const vesk_node badRows[] = {0, slots, 0xFFFFFFFFu, s.released, s.string, s.block,
                                 s.array, s.table, s.keyedTable};
    // Taken once and compared after all the calls: a refused call must leave every slot and the
    // free list untouched.
    const std::string before = describeStore(d->store);
    for (const Case& c : attachers) {
        for (vesk_node r : badRows) {
            // A bad row gives VESK_WRONG_KIND even when its handle is 0 or beyond the store, where
            // the same handle as the container gives VESK_INVALID.
            EXPECT_EQ(c.call(c.container, r), VESK_WRONG_KIND) << c.name << " row " << r;
            // A bad container is reported before a bad row.
            EXPECT_EQ(c.call(0, r), VESK_INVALID) << c.name << " row " << r;
            EXPECT_EQ(c.call(slots, r), VESK_INVALID) << c.name << " row " << r;
            EXPECT_EQ(c.call(s.block, r), VESK_WRONG_KIND) << c.name << " row " << r;
        }
    }
    // The position comes before the row.
    EXPECT_EQ(vesk_table_row_set(d, s.table, 1, 0), VESK_OUT_OF_RANGE);
    // The container's kind comes before the position: position 1 was out of range for the table
    // above, yet a block still reports its kind.
    EXPECT_EQ(vesk_table_row_set(d, s.block, 1, 0), VESK_WRONG_KIND);
    EXPECT_EQ(describeStore(d->store), before);
}

TEST_F(TableFixture, ColumnsAppendEvenWhenPresent) {
    ASSERT_EQ(vesk_table_col_append(doc, table, "name", 4), VESK_OK);
    // A null pointer counts as an empty name, whatever length comes with it.
    ASSERT_EQ(vesk_table_col_append(doc, table, nullptr, 3), VESK_OK);
    // The fixture's column plus the two appended here: a repeated name is neither refused nor
    // merged.
    EXPECT_EQ(vesk_table_col_count(doc, table), 3u);
    EXPECT_EQ(view(vesk_table_col_name(doc, table, 0)), "view 'name'");
    EXPECT_EQ(view(vesk_table_col_name(doc, table, 1)), "view 'name'");
    EXPECT_EQ(view(vesk_table_col_name(doc, table, 2)), kEmpty);
}

TEST_F(TableFixture, RowsStayEditableThroughTheirHandle) {
    // The table keeps the row's handle and not a copy of its cells, so edits made through r after
    // the append must show in the listed row.
    const vesk_node r = row("ann");
    vesk_row_set(doc, r, "unknown", 7, "x", 1);  // not a column: not checked here
    ASSERT_EQ(vesk_table_row_append(doc, table, r), VESK_OK);
    ASSERT_EQ(vesk_row_set(doc, r, "name", 4, "bob", 3), VESK_OK);
    ASSERT_EQ(vesk_row_remove(doc, r, "unknown", 7), VESK_OK);
    const vesk_node listed = vesk_table_row_at(doc, table, 0);
    EXPECT_EQ(listed, r);
    EXPECT_EQ(view(vesk_row_get(doc, listed, "name", 4)), "view 'bob'");
    // Two cells were set and "unknown" was removed. Setting "name" again replaced its text and
    // added no cell.
    EXPECT_EQ(vesk_row_col_count(doc, listed), 1u);
}

TEST_F(TableFixture, SetReplacesInPlaceAndReleasesTheOldRow) {
    const vesk_node r1 = row("1"), r2 = row("2");
    vesk_table_row_append(doc, table, r1);
    vesk_table_row_append(doc, table, r2);

    const std::string before = describeStore(doc->store);
    // Putting a row where it already stands must change nothing. Releasing the old row first would
    // leave the table naming a free slot.
    EXPECT_EQ(vesk_table_row_set(doc, table, 0, r1), VESK_OK);
    EXPECT_EQ(describeStore(doc->store), before);

    const vesk_node r3 = row("3");
    ASSERT_EQ(vesk_table_row_set(doc, table, 0, r3), VESK_OK);
    EXPECT_EQ(rows(), (std::vector<vesk_node>{r3, r2}));
    // r1 is now a stale handle: writers refuse it and the count reads 0. These checks must come
    // before the next new node, which takes the slot over.
    EXPECT_EQ(vesk_row_set(doc, r1, "name", 4, "x", 1), VESK_WRONG_KIND);
    EXPECT_EQ(vesk_table_row_append(doc, table, r1), VESK_WRONG_KIND);
    EXPECT_EQ(vesk_row_col_count(doc, r1), 0u);
    // The freed slot is reused, so the old handle value now names a different, unattached row.
    EXPECT_EQ(vesk_new_row(doc), r1);
}

TEST_F(TableFixture, RemoveMovesLaterRowsUp) {
    const vesk_node r1 = row("1"), r2 = row("2"), r3 = row("3");
    for (vesk_node r : {r1, r2, r3}) vesk_table_row_append(doc, table, r);
    ASSERT_EQ(vesk_table_row_remove(doc, table, 0), VESK_OK);
    EXPECT_EQ(rows(), (std::vector<vesk_node>{r2, r3}));
    EXPECT_EQ(vesk_node_kind(doc, r1), VESK_KIND_NONE);
    // Two rows are left, at positions 0 and 1, so 2 is the first position out of range.
    EXPECT_EQ(vesk_table_row_remove(doc, table, 2), VESK_OUT_OF_RANGE);
}

TEST_F(TableFixture, ReleasingTheTableReleasesItsRowsAfterThem) {
    const vesk_node r1 = row("1"), r2 = row("2");
    vesk_table_row_append(doc, table, r1);
    vesk_table_row_append(doc, table, r2);
    ASSERT_EQ(vesk_map_remove(doc, vesk_doc_root(doc), "t", 1), VESK_OK);
    // New nodes take the slot released last, so getting table, r2, r1 back shows the release order
    // r1, r2, table. A slot can be reused for another kind, here a block.
    for (vesk_node want : {table, r2, r1}) EXPECT_EQ(vesk_new_block(doc), want);
}
