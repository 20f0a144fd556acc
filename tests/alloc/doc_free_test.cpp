// Freeing a document gives back every block it took, whatever was done to it
// first. A document that a parse or a whole-document ordering made, and that
// nothing changed since, ends without visiting its nodes; one edit anywhere
// must make it end node by node again, or what the edit allocated leaks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/failing_allocator.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// Large blocks and keyed tables (which keep a hash index of their keys),
// tables whose rows share their names, texts inline, in the arena and long,
// and comments.
std::string sampleText() {
    std::string text = "# top\nname \"a name longer than inline\"\nlong \"" + std::string(20000, 'x') + "\"\n";
    text += "big {\n";
    for (int i = 0; i < 40; ++i) text += "  key" + std::to_string(i) + " value" + std::to_string(i) + "\n";
    text += "  inner {\n    a 1\n  }\n}\nusers [\n  key name role\n";
    for (int i = 0; i < 40; ++i) text += "  u" + std::to_string(i) + " person" + std::to_string(i) + " admin\n";
    text += "]\nlimits [\n  name age\n";
    for (int i = 0; i < 20; ++i) text += "  # row\n  p" + std::to_string(i) + " " + std::to_string(i) + "\n";
    text += "]\nhosts [\n  alpha\n  beta\n  \"gamma delta\"\n]\n";
    return text;
}

vesk_node child(vesk_doc* doc, const char* key) {
    return vesk_map_get(doc, vesk_doc_root(doc), key, std::strlen(key));
}

// Edits that each give the document memory of its own: owned texts, bodies
// and lists off the arena, an index built by editing, a row's own names, a
// gap at the front of a large block, and a released subtree.
void edit(vesk_doc* doc) {
    const vesk_node root = vesk_doc_root(doc);
    vesk_string_set(doc, child(doc, "name"), "an edited name", 14);
    vesk_node_comment_set(doc, child(doc, "big"), "a comment set by editing", 24);
    vesk_node_header_comment_set(doc, child(doc, "users"), "a header comment", 16);
    const vesk_node fresh = vesk_new_block(doc);
    for (int i = 0; i < 30; ++i) {
        const std::string key = "fresh key " + std::to_string(i);
        vesk_map_set(doc, fresh, key.data(), key.size(), vesk_new_string(doc, key.data(), key.size()));
    }
    vesk_map_set(doc, root, "fresh", 5, fresh);
    vesk_map_remove(doc, child(doc, "big"), "key0", 4);
    vesk_array_push(doc, child(doc, "hosts"), vesk_new_string(doc, "a pushed host", 13));
    const vesk_node user = vesk_keyed_table_row_get(doc, child(doc, "users"), "u1", 2);
    vesk_row_set(doc, user, "extra column", 12, "a value of its own", 18);
    vesk_table_row_remove(doc, child(doc, "limits"), 0);
    vesk_map_remove(doc, vesk_map_get(doc, child(doc, "big"), "inner", 5), "a", 1);
    vesk_new_string(doc, "left unattached", 15);
}

void order(vesk_doc* doc) { vesk_doc_order(doc); }

void orderByWeight(vesk_doc* doc) {
    const char* keys[] = {"big", "name"};
    const float weights[] = {2.0f, 1.0f};
    vesk_doc_order_weighted(doc, keys, weights, 2);
}

void orderRootInPlace(vesk_doc* doc) { vesk_node_order(doc, vesk_doc_root(doc)); }

struct Case {
    const char* name;
    std::vector<std::function<void(vesk_doc*)>> steps;
};

TEST(DocFree, GivesBackEveryBlockWhateverWasDone) {
    const std::string text = sampleText();
    const std::vector<Case> cases = {
        {"parsed", {}},
        {"ordered", {order}},
        {"ordered by weight", {orderByWeight}},
        {"ordered in place", {orderRootInPlace}},
        {"edited", {edit}},
        {"edited, then ordered", {edit, order}},
        {"ordered, then edited", {order, edit}},
        {"ordered twice", {order, orderByWeight}},
        {"ordered in place, then ordered", {orderRootInPlace, order}},
        {"edited, ordered, edited", {edit, order, edit}},
    };
    for (const Case& c : cases) {
        const std::size_t before = liveBlocks();
        vesk_doc* doc = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
        ASSERT_NE(doc, nullptr) << c.name;
        for (const auto& step : c.steps) step(doc);
        vesk_doc_free(doc);
        EXPECT_EQ(liveBlocks(), before) << c.name;
    }
}

TEST(DocFree, GivesBackEveryBlockOfABuiltDocument) {
    const std::size_t before = liveBlocks();
    vesk_doc* doc = vesk_doc_new();
    const vesk_node block = vesk_new_block(doc);
    for (int i = 0; i < 30; ++i) {
        const std::string key = "a key of some length " + std::to_string(i);
        vesk_map_set(doc, block, key.data(), key.size(), vesk_new_string(doc, key.data(), key.size()));
    }
    vesk_map_set(doc, vesk_doc_root(doc), "block", 5, block);
    vesk_doc_order(doc);
    vesk_map_set(doc, vesk_doc_root(doc), "after", 5, vesk_new_string(doc, "ordering, an edit", 17));
    vesk_doc_free(doc);
    EXPECT_EQ(liveBlocks(), before);
}

}  // namespace
