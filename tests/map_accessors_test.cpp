// Blocks (maps) through the C interface: entries by position and key,
// replacement in place, removal with renumbered positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffi/document.h"
#include "support/accessor_cases.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// Exercises the root block of a new document as a map. The helpers add strings whose text equals
// their key, look entries up by key and list the keys by position; tests compare these two views
// after edits, since an index that lags behind the entries would make them disagree. Handles of
// replaced and removed values are followed as well, down to the order in which freed ones are
// given out again. When a fixture test ends, the store is checked for consistency and the document
// is freed.
struct MapFixture : ::testing::Test {
    MapFixture() : doc(vesk_doc_new()), map(vesk_doc_root(doc)) {}
    ~MapFixture() override {
        EXPECT_EQ(storeProblems(doc->store), "");
        vesk_doc_free(doc);
    }
    // Returns the handle of the new string so that tests can follow it after it is replaced or
    // removed. An existing key keeps its position and gets the new string.
    vesk_node set(const std::string& key) {
        const vesk_node s = vesk_new_string(doc, key.data(), key.size());
        EXPECT_EQ(vesk_map_set(doc, map, key.data(), key.size(), s), VESK_OK);
        return s;
    }
    vesk_node get(const std::string& key) const { return vesk_map_get(doc, map, key.data(), key.size()); }
    // Walks the positions without using key lookup, so it can serve as an independent check on
    // get().
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (std::uint64_t i = 0; i < vesk_map_len(doc, map); ++i) {
            const vesk_str k = vesk_map_key_at(doc, map, i);
            out.emplace_back(k.ptr, k.len);
        }
        return out;
    }
    // Must come before map, which is initialized from the root of this document.
    vesk_doc* doc;
    vesk_node map;
};

}  // namespace

TEST(MapAccessors, BadArguments) {
    const std::string invalid = status(VESK_INVALID), wrong = status(VESK_WRONG_KIND);
    // The functions that return nodes, counts or views give 0 or an empty view for bad arguments;
    // set and remove give a status instead.
    checkBadArguments({
        {"vesk_map_len", {VESK_KIND_BLOCK},
         [](vesk_doc* d, vesk_node h, auto, auto) { return count(vesk_map_len(d, h)); },
         count(0), count(0), count(0), ""},
        {"vesk_map_key_at", {VESK_KIND_BLOCK},
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return view(vesk_map_key_at(d, h, pos)); },
         kEmpty, kEmpty, kEmpty, kEmpty},
        {"vesk_map_value_at", {VESK_KIND_BLOCK},
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return node(vesk_map_value_at(d, h, pos)); },
         node(0), node(0), node(0), node(0)},
        {"vesk_map_get", {VESK_KIND_BLOCK},
         [](vesk_doc* d, vesk_node h, std::uint64_t a, auto) {
             return node(vesk_map_get(d, h, keyFor(a), keyLen(a)));
         },
         node(0), node(0), node(0), node(0)},
        {"vesk_map_get_or_insert", {VESK_KIND_BLOCK},
         [](vesk_doc* d, vesk_node h, std::uint64_t a, auto) {
             // A missing key is no failure here, because it is inserted. That is why the last
             // expectation is left empty, while vesk_map_get has node(0) in that place.
             return node(vesk_map_get_or_insert(d, h, keyFor(a), keyLen(a)));
         },
         node(0), node(0), node(0), ""},
        // Bad handles are the wrong kind for these two.
        {"vesk_map_set", {VESK_KIND_BLOCK},
         [](vesk_doc* d, vesk_node h, std::uint64_t a, vesk_node spare) {
             return status(vesk_map_set(d, h, keyFor(a), keyLen(a), spare));
         },
         invalid, wrong, wrong, ""},
        {"vesk_map_remove", {VESK_KIND_BLOCK},
         [](vesk_doc* d, vesk_node h, std::uint64_t a, auto) {
             return status(vesk_map_remove(d, h, keyFor(a), keyLen(a)));
         },
         invalid, wrong, wrong, status(VESK_NOT_FOUND)},
    });
}

TEST_F(MapFixture, SetAppendsNewKeysAndReplacesInPlace) {
    const vesk_node a = set("a");
    set("b");
    const vesk_node c = set("c");
    // A block takes the place of a string, so replacement does not depend on the old and new
    // values having the same kind.
    const vesk_node replacement = vesk_new_block(doc);
    ASSERT_EQ(vesk_map_set(doc, map, "a", 1, replacement), VESK_OK);
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(vesk_map_value_at(doc, map, 0), replacement);
    EXPECT_EQ(get("a"), replacement);
    EXPECT_EQ(vesk_node_kind(doc, a), VESK_KIND_NONE);
    // The handle freed by the replacement is given out again, here to an array, so a freed handle
    // is not tied to the kind it had before.
    EXPECT_EQ(vesk_new_array(doc), a);

    // Setting the child that the key already holds must leave the whole store as it is, and in
    // particular must not release that child.
    const std::string before = describeStore(doc->store);
    EXPECT_EQ(vesk_map_set(doc, map, "c", 1, c), VESK_OK);  // the same child again
    EXPECT_EQ(describeStore(doc->store), before);
}

TEST_F(MapFixture, KeysAreWholeByteStrings) {
    // The second and third keys differ only after a NUL byte, and the last two only in case.
    // Comparing up to the NUL or ignoring case would merge entries, and the length would fall
    // below 5.
    const std::string keys[] = {"", std::string("a\0b", 3), std::string("a\0c", 3), "A", "a"};
    std::vector<vesk_node> nodes;
    for (const std::string& k : keys) nodes.push_back(set(k));
    ASSERT_EQ(vesk_map_len(doc, map), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(get(keys[i]), nodes[i]) << i;
        // The empty key is expected as kEmpty, not as a quoted view with nothing between the
        // quotes.
        EXPECT_EQ(view(vesk_map_key_at(doc, map, i)), i == 0 ? kEmpty : "view '" + keys[i] + "'") << i;
    }
    EXPECT_EQ(vesk_map_get(doc, map, nullptr, 5), nodes[0]);  // null key is the empty key
    // Four bytes that begin with the whole stored key "a\0b" must still not match it.
    EXPECT_EQ(get(std::string("a\0bd", 4)), 0u);
}

TEST_F(MapFixture, RemoveRenumbersLaterEntries) {
    const vesk_node a = set("a"), b = set("b"), c = set("c");
    ASSERT_EQ(vesk_map_remove(doc, map, "a", 1), VESK_OK);
    EXPECT_EQ(keys(), (std::vector<std::string>{"b", "c"}));
    // c moves from position 2 to 1 when "a" is removed.
    EXPECT_EQ(vesk_map_value_at(doc, map, 1), c);
    EXPECT_EQ(get("b"), b);
    EXPECT_EQ(get("c"), c);
    EXPECT_EQ(get("a"), 0u);
    EXPECT_EQ(vesk_node_kind(doc, a), VESK_KIND_NONE);

    // A removal that finds no key must change nothing, not even parts of the store that the
    // accessors do not show.
    const std::string before = describeStore(doc->store);
    EXPECT_EQ(vesk_map_remove(doc, map, "a", 1), VESK_NOT_FOUND);
    EXPECT_EQ(describeStore(doc->store), before);

    // The renumbered index keeps working for later edits.
    set("a");
    // The entries are b, c, a at this point, so this removal comes from the middle and moves the
    // newly added "a" from position 2 to 1.
    ASSERT_EQ(vesk_map_remove(doc, map, "c", 1), VESK_OK);
    EXPECT_EQ(keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_NE(get("a"), 0u);
}

TEST_F(MapFixture, RemovalOfManyKeysKeepsIndexExact) {
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        set("key" + std::to_string(i));
        expected.push_back("key" + std::to_string(i));
    }
    // Takes out key0, key3 and so on up to key99, which is 34 of the 100 keys, and so covers the
    // front, the middle and the last entry. The expected list shrinks in step and keeps its order.
    for (int i = 0; i < 100; i += 3) {
        const std::string k = "key" + std::to_string(i);
        ASSERT_EQ(vesk_map_remove(doc, map, k.data(), k.size()), VESK_OK);
        std::erase(expected, k);
    }
    ASSERT_EQ(keys(), expected);
    for (std::size_t p = 0; p < expected.size(); ++p) {
        // Looks the key up and compares with the value at its position. After the removals key1,
        // key2 and key4 sit at 0, 1 and 2; an index entry that was not moved along would give a
        // neighbour's value or none.
        EXPECT_EQ(get(expected[p]), vesk_map_value_at(doc, map, p)) << expected[p];
    }
}

TEST_F(MapFixture, GetOrInsertAddsOneEmptyString) {
    // The returned node is already attached to the map, so the caller does not have to set it.
    const vesk_node first = vesk_map_get_or_insert(doc, map, "new", 3);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(vesk_node_kind(doc, first), VESK_KIND_STRING);
    EXPECT_EQ(view(vesk_string_get(doc, first)), kEmpty);
    EXPECT_EQ(vesk_map_len(doc, map), 1u);
    EXPECT_EQ(vesk_map_value_at(doc, map, 0), first);
    // The second call finds the entry made by the first: same handle, and still one entry.
    EXPECT_EQ(vesk_map_get_or_insert(doc, map, "new", 3), first);
    EXPECT_EQ(vesk_map_len(doc, map), 1u);
    // The inserted node is owned: removing its key releases it.
    ASSERT_EQ(vesk_map_remove(doc, map, "new", 3), VESK_OK);
    EXPECT_EQ(vesk_node_kind(doc, first), VESK_KIND_NONE);
}

TEST_F(MapFixture, RemovedSubtreeSlotsAreReusedRootFirst) {
    const vesk_node block = vesk_new_block(doc);
    ASSERT_EQ(vesk_map_set(doc, map, "b", 1, block), VESK_OK);
    const vesk_node first = vesk_new_string(doc, "1", 1), second = vesk_new_string(doc, "2", 1);
    ASSERT_EQ(vesk_map_set(doc, block, "x", 1, first), VESK_OK);
    ASSERT_EQ(vesk_map_set(doc, block, "y", 1, second), VESK_OK);
    // One removal releases three nodes: the block and the two strings inside it.
    ASSERT_EQ(vesk_map_remove(doc, map, "b", 1), VESK_OK);
    // Freed handles come back in a fixed order: the block's own first, then those of its children
    // from last to first. A change in how a subtree is released, or in how freed handles are
    // picked, shows up here.
    EXPECT_EQ(vesk_new_string(doc, "", 0), block);
    EXPECT_EQ(vesk_new_string(doc, "", 0), second);
    EXPECT_EQ(vesk_new_string(doc, "", 0), first);
}
