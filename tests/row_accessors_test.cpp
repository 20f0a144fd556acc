// Rows through the C interface: cells by position and column name, and the
// row's comment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffi/document.h"
#include "support/accessor_cases.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// A fresh document with one row, made by vesk_new_row and put in no table. The destructor runs
// after each test body, so the store is checked whatever edits the test made.
struct RowFixture : ::testing::Test {
    RowFixture() : doc(vesk_doc_new()), row(vesk_new_row(doc)) {}
    ~RowFixture() override {
        // Has to come before vesk_doc_free, since the store is read through doc.
        EXPECT_EQ(storeProblems(doc->store), "");
        vesk_doc_free(doc);
    }
    void set(const std::string& col, const std::string& value) {
        EXPECT_EQ(vesk_row_set(doc, row, col.data(), col.size(), value.data(), value.size()), VESK_OK);
    }
    std::string get(const std::string& col) const { return view(vesk_row_get(doc, row, col.data(), col.size())); }
    // "column=value" for every cell, in order.
    std::vector<std::string> cells() const {
        std::vector<std::string> out;
        for (std::uint64_t i = 0; i < vesk_row_col_count(doc, row); ++i) {
            // Built from pointer and length, so an empty cell gives an empty string and no ending
            // null is relied on.
            const vesk_str c = vesk_row_col_name_at(doc, row, i), v = vesk_row_col_value_at(doc, row, i);
            out.push_back(std::string(c.ptr, c.len) + "=" + std::string(v.ptr, v.len));
        }
        return out;
    }
    // Declared before row because members are initialized in this order and row's initializer uses
    // doc.
    vesk_doc* doc;
    vesk_node row;
};

}  // namespace

TEST(RowAccessors, BadArguments) {
    const std::string invalid = status(VESK_INVALID), wrong = status(VESK_WRONG_KIND);
    const std::vector<unsigned> row = {VESK_KIND_ROW};
    // The third expected text is for a node of another kind: the readers have no status to return
    // and give an empty view or a count of 0, while the setters give VESK_WRONG_KIND. The last
    // text differs between vesk_row_set and vesk_row_remove because setting an absent column
    // appends it, while removing one is VESK_NOT_FOUND.
    checkBadArguments({
        {"vesk_row_col_count", row,
         [](vesk_doc* d, vesk_node h, auto, auto) { return count(vesk_row_col_count(d, h)); },
         count(0), count(0), count(0), ""},
        {"vesk_row_col_name_at", row,
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return view(vesk_row_col_name_at(d, h, pos)); },
         kEmpty, kEmpty, kEmpty, kEmpty},
        {"vesk_row_col_value_at", row,
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return view(vesk_row_col_value_at(d, h, pos)); },
         kEmpty, kEmpty, kEmpty, kEmpty},
        {"vesk_row_get", row,
         [](vesk_doc* d, vesk_node h, std::uint64_t a, auto) {
             return view(vesk_row_get(d, h, keyFor(a), keyLen(a)));
         },
         kEmpty, kEmpty, kEmpty, kEmpty},
        {"vesk_row_comment_get", row,
         [](vesk_doc* d, vesk_node h, auto, auto) { return view(vesk_row_comment_get(d, h)); },
         kEmpty, kEmpty, kEmpty, ""},
        {"vesk_row_set", row,
         [](vesk_doc* d, vesk_node h, std::uint64_t a, auto) {
             return status(vesk_row_set(d, h, keyFor(a), keyLen(a), "v", 1));
         },
         invalid, invalid, wrong, ""},
        {"vesk_row_remove", row,
         [](vesk_doc* d, vesk_node h, std::uint64_t a, auto) {
             return status(vesk_row_remove(d, h, keyFor(a), keyLen(a)));
         },
         invalid, invalid, wrong, status(VESK_NOT_FOUND)},
        {"vesk_row_comment_set", row,
         [](vesk_doc* d, vesk_node h, auto, auto) { return status(vesk_row_comment_set(d, h, "c", 1)); },
         invalid, invalid, wrong, ""},
    });
}

TEST_F(RowFixture, SetAppendsNewColumnsAndReplacesInPlace) {
    set("a", "1");
    set("b", "2");
    set("a", "one");
    set("", "empty column");
    set("c", "");
    // The second set of "a" changes cell 0 and adds none, so five calls leave four cells. An empty
    // name is a column like the others.
    EXPECT_EQ(cells(), (std::vector<std::string>{"a=one", "b=2", "=empty column", "c="}));
    EXPECT_EQ(get("a"), "view 'one'");
    EXPECT_EQ(get(""), "view 'empty column'");
    // vesk_row_get gives the same empty view for an empty value ("c") and for an absent column
    // ("A", as names are case-sensitive). Only cells() tells them apart.
    EXPECT_EQ(get("c"), kEmpty);
    EXPECT_EQ(get("A"), kEmpty);
    // The null pointers win over the lengths of 4: the name is empty, so this overwrites the value
    // of the "" column set above.
    EXPECT_EQ(vesk_row_set(doc, row, nullptr, 4, nullptr, 4), VESK_OK);  // both null: empty texts
    EXPECT_EQ(get(""), kEmpty);
}

TEST_F(RowFixture, RemoveRenumbersLaterCells) {
    for (const char* c : {"a", "b", "c", "d"}) set(c, std::string(c) + c);
    ASSERT_EQ(vesk_row_remove(doc, row, "b", 1), VESK_OK);
    EXPECT_EQ(cells(), (std::vector<std::string>{"a=aa", "c=cc", "d=dd"}));
    // "c" and "d" moved from positions 2 and 3 to 1 and 2, so finding them by name shows that
    // lookup follows the move.
    EXPECT_EQ(get("c"), "view 'cc'");
    EXPECT_EQ(get("d"), "view 'dd'");
    EXPECT_EQ(get("b"), kEmpty);

    // The whole store is described before and after, as a removal that finds nothing must change
    // nothing.
    const std::string before = vesk::test::describeStore(doc->store);
    EXPECT_EQ(vesk_row_remove(doc, row, "b", 1), VESK_NOT_FOUND);
    EXPECT_EQ(vesk::test::describeStore(doc->store), before);

    set("b", "again");
    // A removed column that is set again goes to the end, not back to its old position 1.
    EXPECT_EQ(cells(), (std::vector<std::string>{"a=aa", "c=cc", "d=dd", "b=again"}));
}

TEST_F(RowFixture, CommentIsTheNodeComment) {
    ASSERT_EQ(vesk_row_comment_set(doc, row, "about\nthis row", 14), VESK_OK);
    EXPECT_EQ(view(vesk_row_comment_get(doc, row)), "view 'about\nthis row'");
    EXPECT_EQ(view(vesk_node_comment_get(doc, row)), "view 'about\nthis row'");
    const vesk_node block = vesk_doc_root(doc);
    // The block gets a comment of its own, so the empty view below comes from its kind and not
    // from having nothing to return.
    vesk_node_comment_set(doc, block, "block", 5);
    EXPECT_EQ(view(vesk_row_comment_get(doc, block)), kEmpty);
    EXPECT_EQ(vesk_row_comment_set(doc, block, "x", 1), VESK_WRONG_KIND);
}
