// Arrays through the C interface: elements, replacement, removal and the
// release of the children that leave.
#include <gtest/gtest.h>

#include <cstring>

#include "ffi/document.h"
#include "support/accessor_cases.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// Each test starts with an empty array that already hangs under the root's key "a", so what a test
// pushes becomes part of the document tree. The destructor checks the store after every test body,
// so a test that leaves broken links behind fails even if its own expectations hold.
struct ArrayFixture : ::testing::Test {
    ArrayFixture() : doc(vesk_doc_new()), array(vesk_new_array(doc)) {
        vesk_map_set(doc, vesk_doc_root(doc), "a", 1, array);
    }
    ~ArrayFixture() override {
        // This has to come before the free, because it reads the document's own store.
        EXPECT_EQ(storeProblems(doc->store), "");
        vesk_doc_free(doc);
    }
    vesk_node push(const char* text) {
        const vesk_node s = vesk_new_string(doc, text, std::strlen(text));
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(vesk_array_push(doc, array, s), VESK_OK);
        return s;
    }
    std::vector<vesk_node> items() const {
        std::vector<vesk_node> out;
        for (std::uint64_t i = 0; i < vesk_array_len(doc, array); ++i) out.push_back(vesk_array_get(doc, array, i));
        return out;
    }
    // Declared before `array`: members are initialised in declaration order, and the constructor
    // makes the array from `doc`.
    vesk_doc* doc;
    vesk_node array;
};

}  // namespace

TEST(ArrayAccessors, BadArguments) {
    const std::string invalid = status(VESK_INVALID), wrong = status(VESK_WRONG_KIND);
    // The length and the getter have no status to return, so they answer 0 to a bad argument; the
    // other three tell a wrong kind and a position out of range apart from an invalid argument.
    checkBadArguments({
        {"vesk_array_len", {VESK_KIND_ARRAY},
         [](vesk_doc* d, vesk_node h, auto, auto) { return count(vesk_array_len(d, h)); },
         count(0), count(0), count(0), ""},
        {"vesk_array_get", {VESK_KIND_ARRAY},
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return node(vesk_array_get(d, h, pos)); },
         node(0), node(0), node(0), node(0)},
        {"vesk_array_set", {VESK_KIND_ARRAY},
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, vesk_node spare) {
             return status(vesk_array_set(d, h, pos, spare));
         },
         invalid, invalid, wrong, status(VESK_OUT_OF_RANGE)},
        {"vesk_array_push", {VESK_KIND_ARRAY},
         [](vesk_doc* d, vesk_node h, auto, vesk_node spare) { return status(vesk_array_push(d, h, spare)); },
         invalid, invalid, wrong, ""},
        {"vesk_array_remove", {VESK_KIND_ARRAY},
         [](vesk_doc* d, vesk_node h, std::uint64_t pos, auto) { return status(vesk_array_remove(d, h, pos)); },
         invalid, invalid, wrong, status(VESK_OUT_OF_RANGE)},
    });
}

TEST_F(ArrayFixture, PushGetAndSetInPlace) {
    const vesk_node a = push("a"), b = push("b");
    EXPECT_EQ(items(), (std::vector<vesk_node>{a, b}));
    // Made while `a` is still live, so it gets a slot of its own; the slot of `a` only becomes
    // free through the set below.
    const vesk_node c = vesk_new_string(doc, "c", 1);
    ASSERT_EQ(vesk_array_set(doc, array, 0, c), VESK_OK);
    EXPECT_EQ(items(), (std::vector<vesk_node>{c, b}));
    EXPECT_EQ(vesk_node_kind(doc, a), VESK_KIND_NONE);  // released at once
    EXPECT_EQ(vesk_new_string(doc, "d", 1), a);         // and handed out next

    // Taken after "d" was made, so that any difference can only come from the set.
    const std::string before = describeStore(doc->store);
    // Position 1 already holds `b`. Releasing the old child here as for any replacement would free
    // the very node being stored.
    EXPECT_EQ(vesk_array_set(doc, array, 1, b), VESK_OK);  // the same child again
    EXPECT_EQ(describeStore(doc->store), before);
}

TEST_F(ArrayFixture, RemoveMovesLaterElementsDown) {
    const vesk_node a = push("a"), b = push("b"), c = push("c");
    ASSERT_EQ(vesk_array_remove(doc, array, 0), VESK_OK);
    EXPECT_EQ(items(), (std::vector<vesk_node>{b, c}));
    EXPECT_EQ(vesk_node_kind(doc, a), VESK_KIND_NONE);
    // A block takes the slot a string left: free slots are shared by all kinds.
    EXPECT_EQ(vesk_new_block(doc), a);
    // `b` has moved down to position 0, so position 1 now names `c`. Once that is gone the length
    // is 1, and the same position is out of range.
    ASSERT_EQ(vesk_array_remove(doc, array, 1), VESK_OK);
    EXPECT_EQ(items(), (std::vector<vesk_node>{b}));
    EXPECT_EQ(vesk_array_remove(doc, array, 1), VESK_OUT_OF_RANGE);
}

TEST_F(ArrayFixture, HandlesThatNameNoNodeAreStoredAndNeverReleased) {
    const vesk_node gone = push("gone");
    vesk_array_remove(doc, array, 0);
    // No node is made between the removal and these pushes, so `gone` still names a free slot when
    // it is stored.
    for (vesk_node h : {0u, 4242u, gone}) ASSERT_EQ(vesk_array_push(doc, array, h), VESK_OK) << h;
    EXPECT_EQ(items(), (std::vector<vesk_node>{0, 4242, gone}));
    // The free slot is handed out again; the array still lists the handle
    // but does not own the new node, so removing the element leaves it live.
    const vesk_node reused = vesk_new_string(doc, "new", 3);
    ASSERT_EQ(reused, gone);
    ASSERT_EQ(vesk_array_remove(doc, array, 2), VESK_OK);
    EXPECT_EQ(vesk_node_kind(doc, reused), VESK_KIND_STRING);
    ASSERT_EQ(vesk_array_set(doc, array, 0, 7777), VESK_OK);
    EXPECT_EQ(vesk_array_get(doc, array, 0), 7777u);
}

TEST_F(ArrayFixture, ReplacedSubtreeSlotsAreReusedRootFirst) {
    // array[0] = block {x: "1", y: ["2", "3"]}
    const vesk_node block = vesk_new_block(doc);
    // The nodes are made in the order block, x, inner, 2, 3, which differs from the release order
    // expected below, so the test can tell a walk of the tree from a pass over the slots.
    const vesk_node x = vesk_new_string(doc, "1", 1);
    const vesk_node inner = vesk_new_array(doc);
    const vesk_node two = vesk_new_string(doc, "2", 1), three = vesk_new_string(doc, "3", 1);
    ASSERT_EQ(vesk_array_push(doc, array, block), VESK_OK);
    ASSERT_EQ(vesk_map_set(doc, block, "x", 1, x), VESK_OK);
    ASSERT_EQ(vesk_map_set(doc, block, "y", 1, inner), VESK_OK);
    ASSERT_EQ(vesk_array_push(doc, inner, two), VESK_OK);
    ASSERT_EQ(vesk_array_push(doc, inner, three), VESK_OK);

    // "z" is made before the set runs, while the five old nodes still hold their slots, so it
    // takes none of those checked below.
    ASSERT_EQ(vesk_array_set(doc, array, 0, vesk_new_string(doc, "z", 1)), VESK_OK);
    // Released depth first in sequence order: x, 2, 3, inner, block; reused
    // last in, first out.
    for (vesk_node want : {block, inner, three, two, x}) {
        EXPECT_EQ(vesk_node_kind(doc, want), VESK_KIND_NONE);
        EXPECT_EQ(vesk_new_row(doc), want);
    }
    // The five rows used up the free slots, so this node gets a new one at the end of the store,
    // whose index is its handle.
    const vesk_node appended = vesk_new_row(doc);
    EXPECT_EQ(appended, doc->store.slotCount() - 1);
}
