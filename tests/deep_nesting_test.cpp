// Documents nested kDeepLevels deep (a million in the normal build), built
// from text and by constructors, in blocks, arrays and both alternating, go
// through every walk of the C interface on a 1 MiB stack: parsing, writing a
// document and a node, the four orderings, an export that fails at the
// bottom, release and freeing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/small_stack.h"
#include "vesk.h"

using vesk::test::kDeepLevels;

namespace {

enum class Shape { Blocks, Arrays, Mixed };
enum class Build { Text, Constructors };

struct Case {
    const char* name;
    Shape shape;
    Build build;
};

const Case kCases[] = {
    {"BlocksFromText", Shape::Blocks, Build::Text},
    {"ArraysFromText", Shape::Arrays, Build::Text},
    {"MixedFromText", Shape::Mixed, Build::Text},
    {"BlocksByConstructors", Shape::Blocks, Build::Constructors},
    {"ArraysByConstructors", Shape::Arrays, Build::Constructors},
    {"MixedByConstructors", Shape::Mixed, Build::Constructors},
};

bool isBlockLevel(Shape shape, std::size_t level) {
    return shape == Shape::Blocks || (shape == Shape::Mixed && level % 2 == 0);
}

// The document written with an empty indentation unit. Level 0 sits under
// the root's key "k"; a block level holds the next level under "k" and the
// string "x" under "a", in that order; an array level holds the next level
// alone; the last level holds the string "end".
std::string deepText(Shape shape, bool closed = true) {
    std::string text = "k ";
    text.reserve(kDeepLevels * 10);
    for (std::size_t i = 0; i < kDeepLevels; ++i) text += isBlockLevel(shape, i) ? "{\nk " : "[\n";
    if (!closed) return text;
    text += "end";
    for (std::size_t i = kDeepLevels; i-- > 0;) text += isBlockLevel(shape, i) ? "\na x\n}" : "\n]";
    text += '\n';
    return text;
}

std::string take(vesk_owned_str s) {
    std::string out = s.ptr ? std::string(s.ptr, s.len) : std::string("<failed>");
    vesk_owned_str_free(&s);
    return out;
}

std::string written(const vesk_doc* doc) { return take(vesk_doc_serialize(doc, "", 0, nullptr)); }

// Level 0's value alone: no key, no final line break.
std::string nodeText(const std::string& docText) { return docText.substr(2, docText.size() - 3); }

// Adds `child` to the container of one level: under "k" in a block, last in
// an array.
vesk_status attach(vesk_doc* doc, vesk_node container, vesk_node child) {
    return vesk_node_kind(doc, container) == VESK_KIND_BLOCK ? vesk_map_set(doc, container, "k", 1, child)
                                                            : vesk_array_push(doc, container, child);
}

// Builds the levels top down, then attaches level 0 to the root, the way a
// caller assembling a document would; level 0 gets handle 2.
vesk_doc* construct(Shape shape) {
    vesk_doc* doc = vesk_doc_new();
    const vesk_node top = isBlockLevel(shape, 0) ? vesk_new_block(doc) : vesk_new_array(doc);
    vesk_node cur = top;
    for (std::size_t i = 0; i < kDeepLevels; ++i) {
        const bool last = i + 1 == kDeepLevels;
        vesk_node next;
        if (last) {
            next = vesk_new_string(doc, "end", 3);
        } else {
            next = isBlockLevel(shape, i + 1) ? vesk_new_block(doc) : vesk_new_array(doc);
        }
        EXPECT_EQ(attach(doc, cur, next), VESK_OK);
        if (isBlockLevel(shape, i)) {
            EXPECT_EQ(vesk_map_set(doc, cur, "a", 1, vesk_new_string(doc, "x", 1)), VESK_OK);
        }
        if (!last) cur = next;
    }
    // The free-standing top is found as an ancestor all the levels up.
    EXPECT_EQ(attach(doc, cur, top), VESK_INVALID);
    EXPECT_EQ(vesk_map_set(doc, vesk_doc_root(doc), "k", 1, top), VESK_OK);
    return doc;
}

// Whether the walk down through the C interface meets every level, each
// block level's first key being `first`.
bool everyLevelStartsWith(const vesk_doc* doc, std::string_view first) {
    vesk_node cur = vesk_map_get(doc, vesk_doc_root(doc), "k", 1);
    for (std::size_t level = 0; level < kDeepLevels; ++level) {
        if (vesk_node_kind(doc, cur) == VESK_KIND_BLOCK) {
            const vesk_str key = vesk_map_key_at(doc, cur, 0);
            if (std::string_view(key.ptr, key.len) != first) return false;
            cur = vesk_map_get(doc, cur, "k", 1);
        } else if (vesk_node_kind(doc, cur) == VESK_KIND_ARRAY) {
            cur = vesk_array_get(doc, cur, 0);
        } else {
            return false;
        }
    }
    return vesk_node_kind(doc, cur) == VESK_KIND_STRING;
}

// The container of the last level, found by walking down through the C
// interface.
vesk_node bottomContainer(const vesk_doc* doc) {
    vesk_node cur = vesk_map_get(doc, vesk_doc_root(doc), "k", 1);
    for (;;) {
        const vesk_node next = vesk_node_kind(doc, cur) == VESK_KIND_BLOCK ? vesk_map_get(doc, cur, "k", 1)
                                                                          : vesk_array_get(doc, cur, 0);
        if (vesk_node_kind(doc, next) == VESK_KIND_STRING) return cur;
        cur = next;
    }
}

class DeepNesting : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(DeepNesting, EveryWalkOnSmallStack) {
    const Case& c = GetParam();
    const std::string kFirst = deepText(c.shape);
    vesk::test::runOnStack(vesk::test::kWindowsStack, [&] {
        vesk_doc* doc = nullptr;
        if (c.build == Build::Text) {
            // Unclosed, the text fails at its end (the last level's key
            // left out, so that a closer is what is missing).
            std::string open = deepText(c.shape, false);
            if (open.back() == ' ') open.resize(open.size() - 2);
            vesk_error err{};
            EXPECT_EQ(vesk_doc_parse(open.data(), open.size(), nullptr, &err), nullptr);
            EXPECT_EQ(err.code, 1);
            EXPECT_EQ(err.offset, open.size());
            vesk_error_clear(&err);
            doc = vesk_doc_parse(kFirst.data(), kFirst.size(), nullptr, nullptr);
        } else {
            doc = construct(c.shape);
        }
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(written(doc) == kFirst);
        EXPECT_TRUE(take(vesk_node_serialize(doc, 2, "", 0, nullptr)) == nodeText(kFirst));

        // Each ordering turns every block level around: natural orders put
        // "a" first; the weights put "k" first again. The text is compared
        // in full once the last ordering is undone.
        const char* kKey[] = {"k"};
        const char* aKey[] = {"a"};
        const float one[] = {1.0f};
        vesk_node_order(doc, vesk_doc_root(doc));
        EXPECT_TRUE(everyLevelStartsWith(doc, "a")) << "vesk_node_order";
        vesk_node_order_weighted(doc, vesk_doc_root(doc), aKey, one, 1);
        EXPECT_TRUE(everyLevelStartsWith(doc, "k")) << "vesk_node_order_weighted";
        vesk_doc_order(doc);
        EXPECT_TRUE(everyLevelStartsWith(doc, "a")) << "vesk_doc_order";
        vesk_doc_order_weighted(doc, kKey, one, 1);
        EXPECT_TRUE(everyLevelStartsWith(doc, "k")) << "vesk_doc_order_weighted";

        // A table row without its table's column at the bottom: writing
        // fails with the table's message, ordering the whole document
        // changes nothing, and removing the table mends the document.
        const vesk_node bottom = bottomContainer(doc);
        const vesk_node table = vesk_new_table(doc);
        const vesk_node row = vesk_new_row(doc);
        ASSERT_EQ(vesk_table_col_append(doc, table, "c", 1), VESK_OK);
        ASSERT_EQ(vesk_table_row_append(doc, table, row), VESK_OK);
        const bool blockBottom = vesk_node_kind(doc, bottom) == VESK_KIND_BLOCK;
        ASSERT_EQ(blockBottom ? vesk_map_set(doc, bottom, "t", 1, table) : vesk_array_push(doc, bottom, table),
                  VESK_OK);
        const std::string message = "exception: Table::append \xE2\x80\x94 missing required field 'c'";
        for (vesk_node node : {vesk_node(0), vesk_node(2)}) {
            vesk_error err{};
            const vesk_owned_str out = vesk_node_serialize(doc, node, "", 0, &err);
            EXPECT_EQ(out.ptr, nullptr);
            EXPECT_EQ(err.message ? std::string(err.message) : "", message) << node;
            vesk_error_clear(&err);
        }
        vesk_doc_order(doc);
        EXPECT_EQ(vesk_node_kind(doc, table), VESK_KIND_TABLE);
        EXPECT_EQ(vesk_table_row_at(doc, table, 0), row);
        ASSERT_EQ(blockBottom ? vesk_map_remove(doc, bottom, "t", 1) : vesk_array_remove(doc, bottom, 1), VESK_OK);
        EXPECT_TRUE(written(doc) == kFirst);

        if (c.build == Build::Constructors) {
            // Releasing the whole chain frees level 0 last, so that it is
            // reused first.
            ASSERT_EQ(vesk_map_remove(doc, vesk_doc_root(doc), "k", 1), VESK_OK);
            EXPECT_EQ(written(doc), "");
            EXPECT_EQ(vesk_new_string(doc, "", 0), 2u);
        }
        vesk_doc_free(doc);
    });
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepNesting, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
