// Keyed tables through the C interface: columns, and rows under unique
// keys, replaced in place and removed with renumbered positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ffi/document.h"
#include "support/accessor_cases.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// Exercises a keyed table that hangs under "t" in the root of a new document. The fixture's
// helpers add rows by key, look them up and list the keys by position, so a test can compare
// lookup by key with order by position. The tests then follow row handles through replacement and
// removal, including the reuse of a freed handle. After each fixture test the store is checked for
// consistency before the document is freed, so damage that the test body did not notice still
// fails it.
struct KeyedFixture : ::testing::Test {
    KeyedFixture() : doc(vesk_doc_new()), table(vesk_new_keyed_table(doc)) {
        vesk_map_set(doc, vesk_doc_root(doc), "t", 1, table);
    }
    ~KeyedFixture() override {
        EXPECT_EQ(storeProblems(doc->store), "");
        vesk_doc_free(doc);
    }
    // Creates a fresh, empty row on each call, so using a key twice replaces the earlier row and
    // makes its handle stale.
    vesk_node set(const std::string& key) {
        const vesk_node r = vesk_new_row(doc);
        EXPECT_EQ(vesk_keyed_table_row_set(doc, table, key.data(), key.size(), r), VESK_OK);
        return r;
    }
    // Gives 0 when the key is absent.
    vesk_node get(const std::string& key) const {
        return vesk_keyed_table_row_get(doc, table, key.data(), key.size());
    }
    // Reads by position, not through key lookup, so it shows the stored order. Lengths are passed
    // along, which keeps NUL bytes inside keys.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (std::uint64_t i = 0; i < vesk_keyed_table_row_count(doc, table); ++i) {
            const vesk_str k = vesk_keyed_table_row_key_at(doc, table, i);
            out.emplace_back(k.ptr, k.len);
        }
        return out;
    }
    // Must stay declared before table: members are initialized in declaration order, and table is
    // created from doc.
    vesk_doc* doc;
    vesk_node table;
};

}  // namespace

TEST(KeyedTableAccessors, BadArguments) {
    const std::string invalid = status(VESK_INVALID), wrong = status(VESK_WRONG_KIND);
    const std::vector<unsigned> keyed = {VESK_KIND_KEYED_TABLE};
    // Reading functions answer bad arguments with an empty value (0 or an empty view), while
    // editing functions report a status. The second expected status of the three editing functions
    // is VESK_INVALID, where vesk_map_set and vesk_map_remove have VESK_WRONG_KIND.
    checkBadArguments({
        {"vesk_keyed_table_col_count", keyed,
         [](vesk_doc* d, vesk_node h, auto, auto) { return count(vesk_keyed_table_col_count(d, h)); },
         count(0), count(0), count(0), ""},
        {"vesk_keyed_table_row_count", keyed,
         [](vesk_doc* d, vesk_node h, auto, auto) { return count(vesk_keyed_table_row_count(d, h)); },
         count(0), count(0), count(0), ""},
        {"vesk_keyed_table_col_name", keyed,
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) {
             return view(vesk_keyed_table_col_name(d, h, pos));
         },
         kEmpty, kEmpty, kEmpty, kEmpty},
        {"vesk_keyed_table_row_key_at", keyed,
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) {
             return view(vesk_keyed_table_row_key_at(d, h, pos));
         },
         kEmpty, kEmpty, kEmpty, kEmpty},
        {"vesk_keyed_table_row_at", keyed,
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return node(vesk_keyed_table_row_at(d, h, pos)); },
         node(0), node(0), node(0), node(0)},
        {"vesk_keyed_table_row_get", keyed,
         [](vesk_doc* d, vesk_node h, std::uint64_t a, auto) {
             // The number that other entries use as a position is turned into a key here, so both
             // kinds of call fit one signature.
             return node(vesk_keyed_table_row_get(d, h, keyFor(a), keyLen(a)));
         },
         node(0), node(0), node(0), node(0)},
        {"vesk_keyed_table_col_append", keyed,
         [](vesk_doc* d, vesk_node h, auto, auto) { return status(vesk_keyed_table_col_append(d, h, "c", 1)); },
         invalid, invalid, wrong, ""},
        {"vesk_keyed_table_row_set", keyed,
         [](vesk_doc* d, vesk_node h, std::uint64_t a, vesk_node spare) {
             // This is the one call in the list that needs a second node to attach, which is what
             // spare supplies.
             return status(vesk_keyed_table_row_set(d, h, keyFor(a), keyLen(a), spare));
         },
         invalid, invalid, wrong, ""},
        {"vesk_keyed_table_row_remove", keyed,
         [](vesk_doc* d, vesk_node h, std::uint64_t a, auto) {
             return status(vesk_keyed_table_row_remove(d, h, keyFor(a), keyLen(a)));
         },
         invalid, invalid, wrong, status(VESK_NOT_FOUND)},
    });
}

TEST_F(KeyedFixture, ColumnsAppendEvenWhenPresent) {
    // Column names need not be unique, unlike row keys: the second "v" becomes a third column at
    // position 2 instead of being merged with the first.
    for (const char* name : {"key", "v", "v"}) {
        ASSERT_EQ(vesk_keyed_table_col_append(doc, table, name, std::strlen(name)), VESK_OK);
    }
    EXPECT_EQ(vesk_keyed_table_col_count(doc, table), 3u);
    EXPECT_EQ(view(vesk_keyed_table_col_name(doc, table, 2)), "view 'v'");
}

TEST_F(KeyedFixture, SetAppendsNewKeysAndReplacesInPlace) {
    const vesk_node a = set("a");
    set("b");
    ASSERT_EQ(keys(), (std::vector<std::string>{"a", "b"}));

    // Setting the row that the key already holds must do nothing. Treated as an ordinary
    // replacement, it would release the very row it is about to attach. Comparing the whole store
    // also catches changes that the accessors would not show.
    const std::string before = describeStore(doc->store);
    EXPECT_EQ(vesk_keyed_table_row_set(doc, table, "a", 1, a), VESK_OK);
    EXPECT_EQ(describeStore(doc->store), before);

    const vesk_node replacement = vesk_new_row(doc);
    ASSERT_EQ(vesk_keyed_table_row_set(doc, table, "a", 1, replacement), VESK_OK);
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(vesk_keyed_table_row_at(doc, table, 0), replacement);
    EXPECT_EQ(get("a"), replacement);
    // The replaced row is released, so its old handle has no kind and refuses edits. No node may
    // be created between the replacement and these checks, because a new node could take over the
    // freed handle.
    EXPECT_EQ(vesk_node_kind(doc, a), VESK_KIND_NONE);
    EXPECT_EQ(vesk_row_set(doc, a, "c", 1, "v", 1), VESK_WRONG_KIND);

    // The attached row stays editable through its handle.
    ASSERT_EQ(vesk_row_set(doc, replacement, "v", 1, "x", 1), VESK_OK);
    EXPECT_EQ(view(vesk_row_get(doc, get("a"), "v", 1)), "view 'x'");
}

TEST_F(KeyedFixture, RemoveRenumbersLaterPairs) {
    // The rows start at positions 0, 1 and 2; once "a" is gone, c must be found at position 1 as
    // well as under its key.
    const vesk_node a = set("a"), b = set("b"), c = set("c");
    ASSERT_EQ(vesk_keyed_table_row_remove(doc, table, "a", 1), VESK_OK);
    EXPECT_EQ(keys(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(get("b"), b);
    EXPECT_EQ(get("c"), c);
    EXPECT_EQ(vesk_keyed_table_row_at(doc, table, 1), c);
    EXPECT_EQ(vesk_node_kind(doc, a), VESK_KIND_NONE);
    // The next new row takes the handle freed by the removal, so an old handle kept past this
    // point would name a different row.
    EXPECT_EQ(vesk_new_row(doc), a);

    // Taken after the new row was created, so that row does not count as a change. The two failing
    // removals, of a key already gone and of one that differs in case, must leave the store
    // exactly as it was.
    const std::string before = describeStore(doc->store);
    EXPECT_EQ(vesk_keyed_table_row_remove(doc, table, "a", 1), VESK_NOT_FOUND);
    EXPECT_EQ(vesk_keyed_table_row_remove(doc, table, "B", 1), VESK_NOT_FOUND);
    EXPECT_EQ(describeStore(doc->store), before);
}

TEST_F(KeyedFixture, KeysAreWholeByteStrings) {
    const vesk_node empty = set("");
    // The explicit length keeps the NUL byte in the key; built from the literal alone, the string
    // would be "k" and collide with the next key.
    const vesk_node withNul = set(std::string("k\0", 2));
    const vesk_node plain = set("k");
    // With a null pointer the length 3 is ignored and the empty key is looked up.
    EXPECT_EQ(vesk_keyed_table_row_get(doc, table, nullptr, 3), empty);
    EXPECT_EQ(get(std::string("k\0", 2)), withNul);
    EXPECT_EQ(get("k"), plain);
    EXPECT_EQ(get("K"), 0u);
}
