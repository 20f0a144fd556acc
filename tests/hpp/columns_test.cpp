// Rows keep exactly their table's columns: every edit through vesk.hpp that
// would break that is refused with vesk::column_error and changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vesk.hpp"

namespace {

// Written as the library writes it, so that an unchanged document dumps
// back to this very text.
const char *const kText = R"(staff [
  name role
  Ann owner
  Bo oncall
]

quotas [
  key reads writes
  free 100 10
  pro 10000 1000
]
)";

} // namespace

// Each case runs one edit on a freshly parsed document and compares both the message and the whole
// text after it, so an edit that is refused but leaves a partial change behind fails as well.
TEST(HppColumns, EditsThatBreakARowsColumnsAreRefused) {
    using Edit = std::function<void(vesk::document &, vesk::table, vesk::keyed_table)>;
    struct Case {
        const char *name;
        // Filled from generic lambdas, whose `auto` parameters take their types from this
        // signature; a case leaves the parameters it does not need unnamed.
        Edit edit;
        // The refusal's message, or "" for an edit that is accepted.
        std::string error;
        // The document afterwards: kText when refused.
        std::string text;
    };
    const std::string ok;
    const Case cases[] = {
        {"set a cell the table has no column for",
         [](auto &, auto staff, auto) { staff[1].set("email", "bo@x"); },
         "row 1 of the table has no column 'email' (its columns: name, role)", kText},
        {"remove a cell", [](auto &, auto staff, auto) { staff[1].erase("role"); },
         "row 1 of the table must keep its cell 'role': every row carries every column", kText},
        {"push a row missing a column",
         [](auto &doc, auto staff, auto) { staff.push(doc.new_row({{"name", "Cy"}})); },
         "row 2 of the table lacks column 'role' (its columns: name, role)", kText},
        {"set a row with an extra column",
         [](auto &doc, auto staff, auto) {
             // The row has both of the table's columns, so `email` alone causes the refusal; the
             // old row 0 must still be there afterwards.
             staff.set(0, doc.new_row({{"name", "Cy"}, {"role", "x"}, {"email", "cy@x"}}));
         },
         "row 0 of the table has no column 'email' (its columns: name, role)", kText},
        {"filling does not excuse an extra column",
         [](auto &doc, auto staff, auto) { staff.push(doc.new_row({{"email", "cy@x"}}), vesk::fill_missing); },
         "row 2 of the table has no column 'email' (its columns: name, role)", kText},
        {"add a column to a table with rows", [](auto &, auto staff, auto) { staff.add_column("email"); },
         "the table has rows: adding column 'email' would leave them without it", kText},
        {"keyed table: new row missing a column of the first row",
         [](auto &doc, auto, auto quotas) { quotas.set("team", doc.new_row({{"reads", "5"}})); },
         "row 'team' of the keyed table lacks column 'writes' (its columns: reads, writes)", kText},
        {"keyed table: set a cell of no column",
         [](auto &, auto, auto quotas) { quotas.find("pro").set("burst", "9"); },
         "row 'pro' of the keyed table has no column 'burst' (its columns: reads, writes)", kText},
        {"keyed table: remove a cell of the first row",
         [](auto &, auto, auto quotas) { quotas.element(0).row.erase("reads"); },
         "row 'free' of the keyed table must keep its cell 'reads': every row carries every column", kText},
        {"push with fill_missing fills the columns a row lacks",
         [](auto &doc, auto staff, auto) { staff.push(doc.new_row({{"role", "new"}}), vesk::fill_missing); }, ok,
         "staff [\n  name role\n  Ann owner\n  Bo oncall\n  \"\" new\n]\n\n"
         "quotas [\n  key reads writes\n  free 100 10\n  pro 10000 1000\n]\n"},
        {"keyed set with fill_missing fills the columns a row lacks",
         [](auto &doc, auto, auto quotas) { quotas.set("team", doc.new_row({{"writes", "5"}}), vesk::fill_missing); },
         ok,
         "staff [\n  name role\n  Ann owner\n  Bo oncall\n]\n\n"
         "quotas [\n  key reads writes\n  free 100 10\n  pro 10000 1000\n  team \"\" 5\n]\n"},
        {"cells of the table's columns are set; absent ones are not removed",
         [](auto &doc, auto staff, auto quotas) {
             staff[0].set("role", "boss");
             // `email` is no column, so there is nothing to remove and erase returns false.
             // Erasing `role`, which the row has, throws instead.
             EXPECT_FALSE(staff[0].erase("email"));
             // Cells are matched to columns by name and written in the table's order: role before
             // name here comes out as `Di lead`, and writes 1, reads 2 on the next line as `pro 2
             // 1`.
             staff.set(1, doc.new_row({{"role", "lead"}, {"name", "Di"}}));
             quotas.set("pro", doc.new_row({{"writes", "1"}, {"reads", "2"}}));
         },
         ok,
         "staff [\n  name role\n  Ann boss\n  Di lead\n]\n\n"
         "quotas [\n  key reads writes\n  free 100 10\n  pro 2 1\n]\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vesk::document doc = vesk::document::parse(kText);
        // Comparing with kText shows that nothing changed only if an untouched document writes
        // back to that very text.
        ASSERT_EQ(doc.dump("  "), kText);
        vesk::block root = doc.root();
        std::string error;
        try {
            // The two table references are passed by value but refer to nodes of `doc`, so what an
            // edit does through them shows in the dump.
            c.edit(doc, root.find("staff").as<vesk::table>(), root.find("quotas").as<vesk::keyed_table>());
        } catch (const vesk::column_error &e) {
            // Only column_error is caught; another exception leaves the loop and fails the test.
            error = e.what();
        }
        // The message stays empty when nothing was thrown, so an edit that should have been
        // refused but was accepted shows up here.
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(doc.dump("  "), c.text);
    }
}
