// Rows made together (by a parse or an ordering) share their column names:
// editing one row's names or values through the C interface must leave the
// other rows, and the text written, as if every row held its own cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ffi/document.h"
#include "support/store_check.h"
#include "vesk.h"

namespace {

const char kSource[] =
    "k [\n"
    "\tkey a b\n"
    "\tx 1 2\n"
    "\ty 3 4\n"
    "\tz 5 6\n"
    "]\n"
    "t [\n"
    "\ta b c\n"
    "\t1 2 3\n"
    "\t4 5 6\n"
    "\t7 8 9\n"
    "]\n";

// One edit of a row, through the C interface.
enum class Edit { SetExisting, SetNew, Remove, RemoveThenSetBack };

void apply(vesk_doc* doc, vesk_node row, Edit edit) {
    switch (edit) {
        case Edit::SetExisting: ASSERT_EQ(vesk_row_set(doc, row, "b", 1, "X", 1), VESK_OK); break;
        case Edit::SetNew: ASSERT_EQ(vesk_row_set(doc, row, "d", 1, "D", 1), VESK_OK); break;
        case Edit::Remove: ASSERT_EQ(vesk_row_remove(doc, row, "b", 1), VESK_OK); break;
        case Edit::RemoveThenSetBack:
            ASSERT_EQ(vesk_row_remove(doc, row, "b", 1), VESK_OK);
            ASSERT_EQ(vesk_row_set(doc, row, "b", 1, "X", 1), VESK_OK);
            break;
    }
}

std::string str(vesk_str v) { return std::string(v.ptr, v.len); }

// "name=value" for every cell of the row, in order, and what vesk_row_get
// finds under each name.
std::string cellsOf(const vesk_doc* doc, vesk_node row) {
    std::string out;
    for (std::uint64_t i = 0; i < vesk_row_col_count(doc, row); ++i) {
        const std::string name = str(vesk_row_col_name_at(doc, row, i));
        const std::string got = str(vesk_row_get(doc, row, name.data(), name.size()));
        if (got != str(vesk_row_col_value_at(doc, row, i))) return "get disagrees at " + name;
        out += (i ? " " : "") + name + "=" + got;
    }
    return out;
}

// The document written with tabs, or the error's message.
std::string written(const vesk_doc* doc) {
    vesk_error err = {};
    vesk_owned_str s = vesk_doc_serialize(doc, "\t", 1, &err);
    if (!s.ptr) {
        std::string message = err.message ? err.message : "no message";
        vesk_error_clear(&err);
        return message;
    }
    std::string out(s.ptr, s.len);
    vesk_owned_str_free(&s);
    return out;
}

vesk_node tableRow(const vesk_doc* doc, const char* table, std::uint64_t pos) {
    const vesk_node t = vesk_map_get(doc, vesk_doc_root(doc), table, std::strlen(table));
    return std::strcmp(table, "t") == 0 ? vesk_table_row_at(doc, t, pos) : vesk_keyed_table_row_at(doc, t, pos);
}

// The cells of every row of both tables, one table per line.
std::string allCells(const vesk_doc* doc) {
    std::string out;
    for (const char* table : {"t", "k"}) {
        for (std::uint64_t pos = 0; pos < 3; ++pos) out += cellsOf(doc, tableRow(doc, table, pos)) + "; ";
        out += '\n';
    }
    return out;
}

const vesk::RowNames* namesOf(const vesk_doc* doc, vesk_node row) {
    return vesk::cellsOf(*doc->store.slotAt(row))->names();
}

struct Case {
    const char* name;
    const char* table;
    std::uint64_t pos;
    Edit edit;
    bool unshares;  // whether the edited row leaves the names it shared
    std::string cells;
    std::string text;
};

const std::string kDash = "\xE2\x80\x94";

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"table, set existing", "t", 1, Edit::SetExisting, false,
         "a=1 b=2 c=3; a=4 b=X c=6; a=7 b=8 c=9; \na=1 b=2; a=3 b=4; a=5 b=6; \n",
         "k [\n\tkey a b\n\tx 1 2\n\ty 3 4\n\tz 5 6\n]\n\nt [\n\ta b c\n\t1 2 3\n\t4 X 6\n\t7 8 9\n]\n"},
        {"table, set new", "t", 1, Edit::SetNew, true,
         "a=1 b=2 c=3; a=4 b=5 c=6 d=D; a=7 b=8 c=9; \na=1 b=2; a=3 b=4; a=5 b=6; \n",
         "exception: Table::append " + kDash + " unknown field 'd'"},
        {"table, remove", "t", 0, Edit::Remove, true,
         "a=1 c=3; a=4 b=5 c=6; a=7 b=8 c=9; \na=1 b=2; a=3 b=4; a=5 b=6; \n",
         "exception: Table::append " + kDash + " missing required field 'b'"},
        {"table, remove then set back", "t", 2, Edit::RemoveThenSetBack, true,
         "a=1 b=2 c=3; a=4 b=5 c=6; a=7 c=9 b=X; \na=1 b=2; a=3 b=4; a=5 b=6; \n",
         "k [\n\tkey a b\n\tx 1 2\n\ty 3 4\n\tz 5 6\n]\n\nt [\n\ta b c\n\t1 2 3\n\t4 5 6\n\t7 X 9\n]\n"},
        {"keyed, set existing", "k", 2, Edit::SetExisting, false,
         "a=1 b=2 c=3; a=4 b=5 c=6; a=7 b=8 c=9; \na=1 b=2; a=3 b=4; a=5 b=X; \n",
         "k [\n\tkey a b\n\tx 1 2\n\ty 3 4\n\tz 5 X\n]\n\nt [\n\ta b c\n\t1 2 3\n\t4 5 6\n\t7 8 9\n]\n"},
        // The first row gives the header: the others lack its new column.
        {"keyed, set new in the first row", "k", 0, Edit::SetNew, true,
         "a=1 b=2 c=3; a=4 b=5 c=6; a=7 b=8 c=9; \na=1 b=2 d=D; a=3 b=4; a=5 b=6; \n",
         "exception: OrderedMap::at " + kDash + " key not found: d"},
        // A later row's extra cell is not written.
        {"keyed, set new in a later row", "k", 1, Edit::SetNew, true,
         "a=1 b=2 c=3; a=4 b=5 c=6; a=7 b=8 c=9; \na=1 b=2; a=3 b=4 d=D; a=5 b=6; \n",
         "k [\n\tkey a b\n\tx 1 2\n\ty 3 4\n\tz 5 6\n]\n\nt [\n\ta b c\n\t1 2 3\n\t4 5 6\n\t7 8 9\n]\n"},
        {"keyed, remove", "k", 1, Edit::Remove, true,
         "a=1 b=2 c=3; a=4 b=5 c=6; a=7 b=8 c=9; \na=1 b=2; a=3; a=5 b=6; \n",
         "exception: OrderedMap::at " + kDash + " key not found: b"},
        {"keyed, remove then set back", "k", 0, Edit::RemoveThenSetBack, true,
         "a=1 b=2 c=3; a=4 b=5 c=6; a=7 b=8 c=9; \na=1 b=X; a=3 b=4; a=5 b=6; \n",
         "k [\n\tkey a b\n\tx 1 X\n\ty 3 4\n\tz 5 6\n]\n\nt [\n\ta b c\n\t1 2 3\n\t4 5 6\n\t7 8 9\n]\n"},
    };
    return all;
}

// Parses the sample, orders it when asked, then runs the case's edit.
void runCase(const Case& c, bool ordered) {
    const std::string where = std::string(c.name) + (ordered ? ", after ordering" : "");
    vesk_doc* doc = vesk_doc_parse(kSource, sizeof kSource - 1, "rows", nullptr);
    ASSERT_NE(doc, nullptr) << where;
    if (ordered) vesk_doc_order(doc);
    const vesk_node row = tableRow(doc, c.table, c.pos);
    const vesk_node other = tableRow(doc, c.table, c.pos == 0 ? 1 : 0);
    EXPECT_EQ(namesOf(doc, row), namesOf(doc, other)) << where << ": rows made together share their names";
    apply(doc, row, c.edit);
    EXPECT_EQ(namesOf(doc, row) != namesOf(doc, other), c.unshares) << where;
    EXPECT_EQ(allCells(doc), c.cells) << where;
    EXPECT_EQ(written(doc), c.text) << where;
    EXPECT_EQ(vesk::test::storeProblems(doc->store), "") << where;
    vesk_doc_free(doc);
}

}  // namespace

TEST(SharedRowNames, EditingOneRowLeavesTheOthers) {
    for (const Case& c : cases()) runCase(c, false);
}

TEST(SharedRowNames, EditingOneRowAfterOrderingLeavesTheOthers) {
    for (const Case& c : cases()) runCase(c, true);
}

// Ordering again after edits writes what the edited rows hold; rows whose
// names came to be the same again share them in the rebuilt document.
TEST(SharedRowNames, OrderingAfterEditsKeepsEveryRow) {
    vesk_doc* doc = vesk_doc_parse(kSource, sizeof kSource - 1, "rows", nullptr);
    ASSERT_NE(doc, nullptr);
    apply(doc, tableRow(doc, "t", 0), Edit::SetExisting);
    apply(doc, tableRow(doc, "k", 1), Edit::RemoveThenSetBack);
    apply(doc, tableRow(doc, "k", 2), Edit::SetNew);
    const std::string before = allCells(doc);
    vesk_doc_order(doc);
    EXPECT_EQ(allCells(doc), before);
    EXPECT_EQ(written(doc),
              "k [\n\tkey a b\n\tx 1 2\n\ty 3 X\n\tz 5 6\n]\n\nt [\n\ta b c\n\t1 X 3\n\t4 5 6\n\t7 8 9\n]\n");
    EXPECT_EQ(namesOf(doc, tableRow(doc, "t", 0)), namesOf(doc, tableRow(doc, "t", 2)));
    // The keyed rows hold "a b", "a b" (removed and set back) and "a b d".
    EXPECT_EQ(namesOf(doc, tableRow(doc, "k", 0)), namesOf(doc, tableRow(doc, "k", 1)));
    EXPECT_NE(namesOf(doc, tableRow(doc, "k", 1)), namesOf(doc, tableRow(doc, "k", 2)));
    EXPECT_EQ(vesk::test::storeProblems(doc->store), "");
    vesk_doc_free(doc);
}

// Long runs of edits on one row, a parsed one sharing its names and one made
// by vesk_new_row, against a list of cells: new columns past several
// doublings of the row's own room, removals anywhere (a parsed row's values
// stay where the parse put them until a new column moves them), values set
// in place, long values that own their bytes. The other rows keep theirs.
TEST(SharedRowNames, EditRunsMatchAListOfCells) {
    std::mt19937 rng(5);
    for (bool parsed : {true, false}) {
        SCOPED_TRACE(parsed ? "a parsed row" : "a new row");
        vesk_doc* doc = vesk_doc_parse(kSource, sizeof kSource - 1, "rows", nullptr);
        ASSERT_NE(doc, nullptr);
        const std::string othersBefore = cellsOf(doc, tableRow(doc, "t", 1));
        vesk_node row = tableRow(doc, "t", 0);
        std::vector<std::pair<std::string, std::string>> want = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
        if (!parsed) {
            row = vesk_new_row(doc);
            want.clear();
        }
        for (int step = 0; step < 400; ++step) {
            const unsigned pick = rng() % 10;
            if (pick < 2 && !want.empty()) {
                const std::size_t at = rng() % want.size();
                const std::string name = want[at].first;
                ASSERT_EQ(vesk_row_remove(doc, row, name.data(), name.size()), VESK_OK);
                want.erase(want.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                const std::string name = "c" + std::to_string(rng() % 40);
                const std::string value = (rng() % 3 == 0 ? std::string(40, 'v') : "v") + std::to_string(step);
                ASSERT_EQ(vesk_row_set(doc, row, name.data(), name.size(), value.data(), value.size()), VESK_OK);
                auto it = std::find_if(want.begin(), want.end(), [&](const auto& c) { return c.first == name; });
                if (it != want.end()) {
                    it->second = value;
                } else {
                    want.emplace_back(name, value);
                }
            }
            std::string expected;
            for (std::size_t i = 0; i < want.size(); ++i) expected += (i ? " " : "") + want[i].first + "=" + want[i].second;
            ASSERT_EQ(cellsOf(doc, row), expected) << "after step " << step;
        }
        EXPECT_EQ(cellsOf(doc, tableRow(doc, "t", 1)), othersBefore);
        EXPECT_EQ(vesk::test::storeProblems(doc->store), "");
        vesk_doc_free(doc);
    }
}
