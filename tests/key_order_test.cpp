// Ordering the keys of blocks, for a whole document and below one node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vesk.h"

namespace {

// Runs the four ordering functions on small documents and compares the serialized text with a
// written-out expectation. A table-driven test parses the text of a Case, lets apply() pick the
// function by its Fn, serializes the result and frees the document. The expectations pin down
// where the functions differ: document level puts strings before blocks and heavier keys first,
// node level goes by key alone and puts lighter keys first. The later tests work on handles
// directly, to show what is renumbered, what is left alone and what a failed call leaves behind.
enum class Fn { Doc, DocWeighted, Node, NodeWeighted };

// A null result is recorded as a failure but still returned, because the ASSERT macros cannot be
// used in a function that returns a value. Callers have to check for null themselves before they
// go on.
vesk_doc* parse(const std::string& text) {
    vesk_doc* doc = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
    EXPECT_NE(doc, nullptr) << text;
    return doc;
}

// The text is copied before the owned string is freed. A null pointer becomes a marker text, so a
// failed serialization shows up as a mismatch in the caller's comparison.
std::string serialize(vesk_doc* doc) {
    vesk_owned_str out = vesk_doc_serialize(doc, "  ", 2, nullptr);
    std::string text = out.ptr ? std::string(out.ptr, out.len) : "<serialize failed>";
    vesk_owned_str_free(&out);
    return text;
}

struct Case {
    const char* name;
    std::string text;
    Fn fn;
    std::vector<const char*> keys;
    std::vector<float> weights;
    std::string expected;
};

void apply(vesk_doc* doc, const Case& c) {
    // An empty list is passed as a null pointer, which is how the cases reach the null-keys and
    // null-weights behaviour.
    const char* const* keys = c.keys.empty() ? nullptr : c.keys.data();
    const float* weights = c.weights.empty() ? nullptr : c.weights.data();
    // With one list empty, the length of the other is still passed: no keys and weights {5, 7}
    // give a count of 2 with null keys. When both lists are filled they must have the same length,
    // since this count applies to both.
    const uint64_t count = std::max(c.keys.size(), c.weights.size());
    switch (c.fn) {
        case Fn::Doc: vesk_doc_order(doc); break;
        case Fn::DocWeighted: vesk_doc_order_weighted(doc, keys, weights, count); break;
        case Fn::Node: vesk_node_order(doc, vesk_doc_root(doc)); break;
        case Fn::NodeWeighted: vesk_node_order_weighted(doc, vesk_doc_root(doc), keys, weights, count); break;
    }
}

// The block's key sorts before both string keys, so "strings first" (b, c, a) and "by key alone"
// (a, b, c) give different texts.
const std::string kMixed = "b x\na {\n}\nc y\n";
// Columns (z, a), plain rows (2 1, 1 2) and row keys (r2, r1) are all out of order on purpose, so
// sorting inside a table would change the text.
const std::string kTabular =
    "t [\n  z a\n  2 1\n  1 2\n]\n\nk [\n  key z a\n  r2 1 2\n  r1 3 4\n]\n";
// Comparisons with NaN are false, so a raw NaN weight would break the consistent order that a sort
// relies on.
const float kNaN = std::nanf("");

}  // namespace

TEST(KeyOrder, EachFunctionHasItsOwnOrder) {
    // Unlisted keys weigh 0, which explains the weighted results. With x = 2 and y = 1, document
    // level gives x, y, z and node level z, y, x; with w = -1, w goes last or first. For the keys
    // k, m, k with weights 1, 2, 3, k counts as 3 and goes before m; with its first weight it
    // would come after.
    const Case cases[] = {
        {"doc: strings first", kMixed, Fn::Doc, {}, {}, "b x\nc y\n\na {\n}\n"},
        {"node: by key alone", kMixed, Fn::Node, {}, {}, "a {\n}\nb x\nc y\n"},
        {"doc: bytes, prefix first", "ab 1\na 2\nB 3\n", Fn::Doc, {}, {}, "B 3\na 2\nab 1\n"},
        {"node: bytes, prefix first", "ab 1\n\xC3\xA9 4\na 2\nB 3\n", Fn::Node, {}, {}, "B 3\na 2\nab 1\n\xC3\xA9 4\n"},
        {"doc weighted: heavy first", "y 1\nz 2\nx 3\n", Fn::DocWeighted, {"x", "y"}, {2, 1}, "x 3\ny 1\nz 2\n"},
        {"node weighted: light first", "y 1\nz 2\nx 3\n", Fn::NodeWeighted, {"x", "y"}, {2, 1}, "z 2\ny 1\nx 3\n"},
        {"doc weighted: negative last", "w 1\nv 2\nu 3\n", Fn::DocWeighted, {"w"}, {-1}, "u 3\nv 2\nw 1\n"},
        {"node weighted: negative first", "u 1\nw 2\nv 3\n", Fn::NodeWeighted, {"w"}, {-1}, "w 2\nu 1\nv 3\n"},
        {"doc weighted: ties by key", "q 1\np 2\n", Fn::DocWeighted, {"q", "p"}, {1, 1}, "p 2\nq 1\n"},
        {"node weighted: ties keep order", "q 1\np 2\n", Fn::NodeWeighted, {"q", "p"}, {1, 1}, "q 1\np 2\n"},
        {"doc weighted, none: by key only", "b {\n}\na x\n", Fn::DocWeighted, {}, {}, "a x\n\nb {\n}\n"},
        {"node weighted, none: unchanged", "b {\n}\na x\n", Fn::NodeWeighted, {}, {}, "b {\n}\na x\n"},
        {"last weight of a key wins", "m 1\nk 2\n", Fn::DocWeighted, {"k", "m", "k"}, {1, 2, 3}, "k 2\nm 1\n"},
        {"null keys: the empty key", "\"\" 1\nz 2\n", Fn::NodeWeighted, {}, {5, 7}, "z 2\n\"\" 1\n"},
        {"a NUL ends a listed key", std::string("a\0b 1\nc 2\na 3\n", 14), Fn::DocWeighted, {"a"}, {-1},
         std::string("a\0b 1\nc 2\na 3\n", 14)},
        {"NaN weighs as unlisted", "b 1\na 2\nc 3\n", Fn::DocWeighted, {"b", "c"}, {kNaN, 1}, "c 3\na 2\nb 1\n"},
        {"NaN keeps every entry", "b 1\na 2\nc 3\n", Fn::NodeWeighted, {"b", "a"}, {kNaN, kNaN}, "b 1\na 2\nc 3\n"},
        {"blocks in arrays, in place", "l [\n  {\n    b 1\n    a 2\n  }\n  x\n  {\n    d 1\n    c 2\n  }\n]\n",
         Fn::Doc, {}, {}, "l [\n  {\n    a 2\n    b 1\n  }\n  x\n  {\n    c 2\n    d 1\n  }\n]\n"},
        {"nested blocks, node level", "o {\n  z 1\n  i {\n    b 1\n    a 2\n  }\n}\n", Fn::Node, {}, {},
         "o {\n  i {\n    a 2\n    b 1\n  }\n  z 1\n}\n"},
    };
    for (const Case& c : cases) {
        vesk_doc* doc = parse(c.text);
        // parse() has already recorded the failure, so the remaining cases can still run.
        if (!doc) continue;
        apply(doc, c);
        EXPECT_EQ(serialize(doc), c.expected) << c.name;
        vesk_doc_free(doc);
    }
}

TEST(KeyOrder, TablesRowsAndCellsKeepTheirOrder) {
    // k and t change places as entries of the root, while their columns and rows stay as written.
    const std::string byKey = "k [\n  key z a\n  r2 1 2\n  r1 3 4\n]\n\nt [\n  z a\n  2 1\n  1 2\n]\n";
    // The listed names r1 and z are a row key and a column, not entries of the root, so t and k
    // tie at weight 0. Document level settles the tie by key, node level keeps the order as it
    // was.
    const Case cases[] = {
        {"doc", kTabular, Fn::Doc, {}, {}, byKey},
        {"doc weighted", kTabular, Fn::DocWeighted, {"r1", "z"}, {5, 9}, byKey},
        {"node", kTabular, Fn::Node, {}, {}, byKey},
        {"node weighted", kTabular, Fn::NodeWeighted, {"r1", "z"}, {5, 9}, kTabular},
    };
    for (const Case& c : cases) {
        vesk_doc* doc = parse(c.text);
        ASSERT_NE(doc, nullptr);
        apply(doc, c);
        EXPECT_EQ(serialize(doc), c.expected) << c.name;
        vesk_doc_free(doc);
    }
}

TEST(KeyOrder, NodeLevelWorksBelowTheGivenNodeOnly) {
    const std::string text = "z [\n  {\n    b 1\n    a 2\n  }\n]\n\nt [\n  b a\n  1 2\n]\n\ny {\n  d 1\n  c 2\n}\n";
    vesk_doc* doc = parse(text);
    ASSERT_NE(doc, nullptr);
    const vesk_node root = vesk_doc_root(doc);
    // A plain table has no block below it to order, and a missing key yields handle 0. Neither
    // call may touch the unsorted blocks under z and y, nor may the calls below with bad handles
    // or a null document.
    for (const char* key : {"t", "nowhere"}) vesk_node_order(doc, vesk_map_get(doc, root, key, std::strlen(key)));
    vesk_node_order(doc, 0);
    vesk_node_order(doc, 99999);
    vesk_node_order(nullptr, root);
    EXPECT_EQ(serialize(doc), text);
    vesk_node_order(doc, vesk_map_get(doc, root, "z", 1));  // an array: its blocks
    EXPECT_EQ(serialize(doc), "z [\n  {\n    a 2\n    b 1\n  }\n]\n\nt [\n  b a\n  1 2\n]\n\ny {\n  d 1\n  c 2\n}\n");
    vesk_doc_free(doc);
}

TEST(KeyOrder, DocumentLevelRenumbersNodeLevelKeepsHandles) {
    vesk_doc* doc = parse("b {\n  x 1\n}\na 2\n");
    ASSERT_NE(doc, nullptr);
    const vesk_node root = vesk_doc_root(doc);
    // The handles follow reading order: root 1, b 2, x 3, a 4.
    EXPECT_EQ(vesk_map_get(doc, root, "a", 1), 4u);
    vesk_node_order(doc, root);
    EXPECT_EQ(vesk_map_get(doc, root, "a", 1), 4u);
    // Entry a now comes first but keeps handle 4, so node level moves entries and not nodes.
    EXPECT_EQ(vesk_map_value_at(doc, root, 0), 4u);

    const vesk_node loose = vesk_new_block(doc);
    vesk_doc_order(doc);
    EXPECT_EQ(vesk_doc_root(doc), 1u);
    EXPECT_EQ(vesk_map_get(doc, 1, "a", 1), 2u);
    EXPECT_EQ(vesk_map_get(doc, 1, "b", 1), 3u);
    // The four attached nodes take handles 1 to 4, so the old handle of the loose block no longer
    // names a node.
    EXPECT_EQ(vesk_node_kind(doc, loose), 0u);  // unattached nodes do not survive
    vesk_doc_free(doc);
    // Nothing is compared for a null document; returning normally is the whole check.
    vesk_doc_order(nullptr);
    vesk_doc_order_weighted(nullptr, nullptr, nullptr, 3);
    vesk_node_order_weighted(nullptr, 1, nullptr, nullptr, 3);
}

TEST(KeyOrder, FailedDocumentLevelCallChangesNothing) {
    const std::string text = "z 1\n\nt [\n  a b\n  1 2\n]\ny 2\n";
    vesk_doc* doc = parse(text);
    ASSERT_NE(doc, nullptr);
    const vesk_node table = vesk_map_get(doc, 1, "t", 1);
    const vesk_node row = vesk_table_row_at(doc, table, 0);
    // The extra cell makes both document-level calls below fail.
    ASSERT_EQ(vesk_row_set(doc, row, "c", 1, "3", 1), VESK_OK);  // a column the table lacks
    vesk_doc_order(doc);
    vesk_doc_order_weighted(doc, nullptr, nullptr, 0);
    // A successful call would put y before z and t and so give the table another handle; unchanged
    // handles show that nothing was rebuilt.
    EXPECT_EQ(vesk_map_get(doc, 1, "t", 1), table);
    EXPECT_EQ(vesk_table_row_at(doc, table, 0), row);
    // The extra cell has to go before the text can match the original again.
    ASSERT_EQ(vesk_row_remove(doc, row, "c", 1), VESK_OK);
    EXPECT_EQ(serialize(doc), text);
    vesk_doc_free(doc);
}
