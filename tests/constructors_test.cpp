// The constructors: free-standing nodes of every kind from reused or new
// slots.
#include <gtest/gtest.h>

#include <functional>

#include "ffi/document.h"
#include "support/accessor_cases.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// Gives all constructors one signature. vesk_new_string also takes a text, so it is wrapped in a
// lambda.
struct Constructor {
    const char* name;
    std::function<vesk_node(vesk_doc*)> make;
    unsigned kind;
};

// The string is made from a null pointer with length 9, which must give an empty string and not a
// read of nine bytes.
const Constructor kConstructors[] = {
    {"vesk_new_string", [](vesk_doc* d) { return vesk_new_string(d, nullptr, 9); }, VESK_KIND_STRING},
    {"vesk_new_block", vesk_new_block, VESK_KIND_BLOCK},
    {"vesk_new_array", vesk_new_array, VESK_KIND_ARRAY},
    {"vesk_new_table", vesk_new_table, VESK_KIND_TABLE},
    {"vesk_new_keyed_table", vesk_new_keyed_table, VESK_KIND_KEYED_TABLE},
    {"vesk_new_row", vesk_new_row, VESK_KIND_ROW},
};

}  // namespace

// Nothing is released in this test, so each new node must take a slot at the end of the store.
TEST(Constructors, MakeEmptyFreeStandingNodes) {
    vesk_doc* doc = vesk_doc_new();
    for (const Constructor& c : kConstructors) {
        // Without a document the constructors return handle 0, which stands for no node.
        EXPECT_EQ(c.make(nullptr), 0u) << c.name;
        const vesk_node h = c.make(doc);
        EXPECT_EQ(h, doc->store.slotCount() - 1) << c.name;
        EXPECT_EQ(vesk_node_kind(doc, h), c.kind) << c.name;
        // A parent of 0 marks a node as free-standing.
        EXPECT_EQ(doc->store.slotAt(h)->parent, 0u) << c.name;
        EXPECT_EQ(view(vesk_node_comment_get(doc, h)), kEmpty) << c.name;
        EXPECT_EQ(view(vesk_node_header_comment_get(doc, h)), kEmpty) << c.name;
        EXPECT_EQ(view(vesk_string_get(doc, h)), kEmpty) << c.name;
        // Accessors that do not fit the node's kind must answer 0 too, so the sum is 0 for each
        // constructor.
        EXPECT_EQ(vesk_array_len(doc, h) + vesk_map_len(doc, h) + vesk_table_row_count(doc, h) +
                      vesk_table_col_count(doc, h) + vesk_keyed_table_row_count(doc, h) +
                      vesk_keyed_table_col_count(doc, h) + vesk_row_col_count(doc, h),
                  0u)
            << c.name;
    }
    // Nine bytes with a NUL in the middle: the length decides, not the terminator.
    const vesk_node s = vesk_new_string(doc, "text\0more", 9);
    const vesk_str v = vesk_string_get(doc, s);
    EXPECT_EQ(std::string(v.ptr, v.len), std::string("text\0more", 9));
    EXPECT_EQ(storeProblems(doc->store), "");
    vesk_doc_free(doc);
}

// Each round releases a block and its child, then expects two new nodes in exactly those slots
// with nothing left of the old ones.
TEST(Constructors, ReuseReleasedSlotsAsFreshNodes) {
    vesk_doc* doc = vesk_doc_new();
    const vesk_node root = vesk_doc_root(doc);
    for (const Constructor& c : kConstructors) {
        // A released block with a child, its comment and its entries gone.
        const vesk_node block = vesk_new_block(doc);
        const vesk_node child = vesk_new_string(doc, "child", 5);
        vesk_map_set(doc, block, "c", 1, child);
        vesk_node_comment_set(doc, block, "old", 3);
        // Only a node that hangs in the document can be released by removing its key, so the block
        // is attached first.
        ASSERT_EQ(vesk_map_set(doc, root, "b", 1, block), VESK_OK);
        ASSERT_EQ(vesk_map_remove(doc, root, "b", 1), VESK_OK);

        const vesk_node h = c.make(doc);
        // The block's slot is reused first and the child's second. Both are then taken again, so
        // the next round starts with no released slots.
        EXPECT_EQ(h, block) << c.name;
        EXPECT_EQ(vesk_node_kind(doc, h), c.kind) << c.name;
        EXPECT_EQ(view(vesk_node_comment_get(doc, h)), kEmpty) << c.name;
        EXPECT_EQ(vesk_map_len(doc, h), 0u) << c.name;
        EXPECT_EQ(c.make(doc), child) << c.name;
    }
    // Checks the store as a whole after all the reuse, beyond what the accessors show.
    EXPECT_EQ(storeProblems(doc->store), "");
    vesk_doc_free(doc);
}
