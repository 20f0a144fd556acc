// Whole-document ordering takes one of two paths: in place for a document
// already in the shape a rebuild gives, a rebuild aside for any other. Both
// must leave the very same store. A free-standing node, which ordering
// drops, sends a copy of each document down the rebuild.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/read_file.h"
#include "ffi/document.h"
#include "order/in_place_order.h"
#include "support/random_document.h"
#include "support/store_check.h"
#include "vesk.h"

namespace {

using vesk::test::readFile;

std::string written(vesk_doc* doc) {
    vesk_owned_str out = vesk_doc_serialize(doc, "\t", 1, nullptr);
    std::string text = out.ptr ? std::string(out.ptr, out.len) : "";
    vesk_owned_str_free(&out);
    return text;
}

const char* const kKeys[] = {"name", "b", "port", "zeta"};
const float kWeights[] = {2.0f, -1.0f, 1.0f, 2.0f};

// Orders `text` both ways and compares the stores.
void expectSamePaths(const std::string& name, const std::string& text) {
    for (bool weighted : {false, true}) {
        const std::string where = name + (weighted ? ", weighted" : "");
        vesk_doc* inPlace = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
        vesk_doc* rebuilt = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
        ASSERT_TRUE(inPlace && rebuilt) << where;
        vesk_new_string(rebuilt, "loose", 5);
        if (weighted) {
            const vesk::WeightTable table(kKeys, kWeights, 4);
            EXPECT_TRUE(vesk::orderInPlace(inPlace->store, &table)) << where;
            vesk_doc_order_weighted(rebuilt, kKeys, kWeights, 4);
        } else {
            EXPECT_TRUE(vesk::orderInPlace(inPlace->store, nullptr)) << where;
            vesk_doc_order(rebuilt);
        }
        EXPECT_EQ(vesk::test::describeStore(inPlace->store), vesk::test::describeStore(rebuilt->store)) << where;
        EXPECT_EQ(vesk::test::storeProblems(inPlace->store), "") << where;
        EXPECT_EQ(written(inPlace), written(rebuilt)) << where;
        vesk_doc_free(inPlace);
        vesk_doc_free(rebuilt);
    }
}

}  // namespace

TEST(DocumentOrderPaths, InPlaceGivesTheRebuiltStore) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"realistic", readFile(VESK_TEST_DATA "/realistic.vesk")},
        {"root comment, rows, nested lists",
         "# top\nzeta 1\nb {\n  # inner\n  y [\n    [\n      1\n    ]\n    x\n  ]\n  a 2\n}\n\n"
         "t [\n  z a\n  # row\n  2 1\n  1 2\n]\n\nk [\n  key z a\n  r2 1 2\n  r1 3 4\n]\nname n\nport 9\n"},
        {"empty containers", "e {\n}\nl [\n]\nd 1\n"},
    };
    for (const auto& c : cases) expectSamePaths(c.name, c.text);
}

// Random documents, once written and read again, are in the shape ordering
// in place takes, with every kind of node and comment.
TEST(DocumentOrderPaths, RandomDocumentsReadBack) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        vesk_doc* doc = vesk::test::randomDocument(seed);
        ASSERT_NE(doc, nullptr);
        const std::string text = written(doc);
        vesk_doc_free(doc);
        if (!text.empty()) expectSamePaths("seed " + std::to_string(seed), text);
    }
}

// An edited document stays in that shape unless the edit leaves a node out
// of the tree, and orders in place as well.
TEST(DocumentOrderPaths, EditedDocument) {
    const std::string text = "b {\n  x 1\n}\na 2\n";
    vesk_doc* inPlace = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
    vesk_doc* rebuilt = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
    ASSERT_TRUE(inPlace && rebuilt);
    for (vesk_doc* doc : {inPlace, rebuilt}) {
        const vesk_node block = vesk_map_get(doc, 1, "b", 1);
        ASSERT_EQ(vesk_map_set(doc, block, "c", 1, vesk_new_string(doc, "a longer owned text", 19)), VESK_OK);
        ASSERT_EQ(vesk_node_comment_set(doc, block, "note", 4), VESK_OK);
        ASSERT_EQ(vesk_node_comment_set(doc, 1, "root", 4), VESK_OK);
    }
    vesk_new_string(rebuilt, "loose", 5);
    EXPECT_TRUE(vesk::orderInPlace(inPlace->store, nullptr));
    vesk_doc_order(rebuilt);
    EXPECT_EQ(vesk::test::describeStore(inPlace->store), vesk::test::describeStore(rebuilt->store));
    EXPECT_EQ(vesk::test::storeProblems(inPlace->store), "");
    EXPECT_EQ(written(inPlace), "a 2\n\n# note\nb {\n\tc \"a longer owned text\"\n\tx 1\n}\n");
    vesk_doc_free(inPlace);
    vesk_doc_free(rebuilt);
}
