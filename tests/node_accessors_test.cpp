// Comments, header comments and string texts through the C interface.
#include <gtest/gtest.h>

#include "support/accessor_cases.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// The two own-comment rows of BadArguments pass this whole list, VESK_KIND_NONE included, because
// even a released slot still takes a comment until it is reused.
constexpr unsigned kAnyKind[] = {VESK_KIND_NONE,  VESK_KIND_STRING,      VESK_KIND_BLOCK, VESK_KIND_ARRAY,
                                 VESK_KIND_TABLE, VESK_KIND_KEYED_TABLE, VESK_KIND_ROW};

// Members initialise in declaration order, so doc must stay declared before root: root's
// initialiser reads doc. GoogleTest builds a new fixture for each test, so handles and comments
// never carry over from one test to the next.
struct DocFixture : ::testing::Test {
    DocFixture() : doc(vesk_doc_new()), root(vesk_doc_root(doc)) {}
    ~DocFixture() override { vesk_doc_free(doc); }
    vesk_doc* doc;
    vesk_node root;
};

}  // namespace

TEST(NodeAccessors, BadArguments) {
    const std::string invalid = status(VESK_INVALID), wrong = status(VESK_WRONG_KIND);
    // Each row names a function, the kinds it accepts, a call whose result is rendered as text,
    // and the texts expected back. Getters answer bad arguments with an empty view, setters with a
    // status. The third text is "" in the two rows that accept kAnyKind, since no kind is left
    // over to be the wrong one.
    checkBadArguments({
        {"vesk_node_comment_get", {std::begin(kAnyKind), std::end(kAnyKind)},
         [](vesk_doc* d, vesk_node h, auto, auto) { return view(vesk_node_comment_get(d, h)); },
         kEmpty, kEmpty, "", ""},
        {"vesk_node_comment_set", {std::begin(kAnyKind), std::end(kAnyKind)},
         [](vesk_doc* d, vesk_node h, auto, auto) { return status(vesk_node_comment_set(d, h, "c", 1)); },
         invalid, invalid, "", ""},
        {"vesk_node_header_comment_get", {VESK_KIND_ARRAY, VESK_KIND_TABLE, VESK_KIND_KEYED_TABLE},
         [](vesk_doc* d, vesk_node h, auto, auto) { return view(vesk_node_header_comment_get(d, h)); },
         kEmpty, kEmpty, kEmpty, ""},
        {"vesk_node_header_comment_set", {VESK_KIND_ARRAY, VESK_KIND_TABLE, VESK_KIND_KEYED_TABLE},
         [](vesk_doc* d, vesk_node h, auto, auto) { return status(vesk_node_header_comment_set(d, h, "c", 1)); },
         invalid, invalid, wrong, ""},
        {"vesk_string_get", {VESK_KIND_STRING},
         [](vesk_doc* d, vesk_node h, auto, auto) { return view(vesk_string_get(d, h)); },
         kEmpty, kEmpty, kEmpty, ""},
        {"vesk_string_set", {VESK_KIND_STRING},
         [](vesk_doc* d, vesk_node h, auto, auto) { return status(vesk_string_set(d, h, "t", 1)); },
         invalid, invalid, wrong, ""},
    });
}

TEST_F(DocFixture, CommentsOnEveryKind) {
    const vesk_node nodes[] = {root,
                               vesk_new_string(doc, "x", 1),
                               vesk_new_array(doc),
                               vesk_new_table(doc),
                               vesk_new_keyed_table(doc),
                               vesk_new_row(doc)};
    // None of the nodes but the root is attached anywhere, so this also shows that a comment needs
    // only a live handle and not a place in the tree.
    for (vesk_node h : nodes) {
        EXPECT_EQ(view(vesk_node_comment_get(doc, h)), kEmpty) << h;
        // The length counts the line break: 8 + 1 + 8 = 17 bytes.
        ASSERT_EQ(vesk_node_comment_set(doc, h, "line one\nline two", 17), VESK_OK) << h;
        EXPECT_EQ(view(vesk_node_comment_get(doc, h)), "view 'line one\nline two'") << h;
        // The length of 99 comes with a null pointer, so the setter must look at the pointer
        // before it uses the length.
        ASSERT_EQ(vesk_node_comment_set(doc, h, nullptr, 99), VESK_OK) << h;  // null text is empty
        EXPECT_EQ(view(vesk_node_comment_get(doc, h)), kEmpty) << h;
    }
    // A row's comment is one field, reached by both families.
    vesk_node_comment_set(doc, nodes[5], "r", 1);
    // Index 5 is the row, the last entry of nodes; keep it there when adding kinds, or this reads
    // another kind through the row function.
    EXPECT_EQ(view(vesk_row_comment_get(doc, nodes[5])), "view 'r'");
}

TEST_F(DocFixture, CommentOnReleasedSlotIsDroppedOnReuse) {
    const vesk_node s = vesk_new_string(doc, "x", 1);
    ASSERT_EQ(vesk_node_comment_set(doc, s, "own", 3), VESK_OK);
    ASSERT_EQ(vesk_map_set(doc, root, "a", 1, s), VESK_OK);
    ASSERT_EQ(vesk_map_remove(doc, root, "a", 1), VESK_OK);
    // Removing the key released the node and did not merely detach it. The rest of the test
    // depends on that, because s now names a free slot.
    ASSERT_EQ(vesk_node_kind(doc, s), VESK_KIND_NONE);
    EXPECT_EQ(view(vesk_node_comment_get(doc, s)), kEmpty);  // released with the node
    EXPECT_EQ(vesk_node_comment_set(doc, s, "stale", 5), VESK_OK);
    EXPECT_EQ(view(vesk_node_comment_get(doc, s)), "view 'stale'");
    // The slot of s is the only free one, so the next allocation takes it and the old handle now
    // names an array.
    EXPECT_EQ(vesk_new_array(doc), s);
    // Neither comment of the new array may show "stale": what was written to the free slot ends
    // when the slot is allocated again.
    EXPECT_EQ(view(vesk_node_comment_get(doc, s)), kEmpty);
    EXPECT_EQ(view(vesk_node_header_comment_get(doc, s)), kEmpty);
}

// Texts around each length where the store changes how it holds them (in
// the text itself up to six bytes, shared between nodes up to 24 when
// parsed, with the length apart from the bytes from 16383): set by editing,
// read by a parse, written, ordered and read back, each byte for byte.
TEST(TextLengths, KeepTheirBytesThroughEveryPath) {
    // The key is one byte longer than the text, so it crosses each limit one step earlier: at n =
    // 6 the text has 6 bytes and the key 7, at n = 24 they have 24 and 25, at n = 16382 the key
    // already has 16383.
    for (std::size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 23, 24, 25, 16382, 16383, 16384, 32767, 100000}) {
        SCOPED_TRACE(n);
        std::string text(n, 'x');
        // The odd byte in the middle exposes shifted or badly joined bytes that a run of equal
        // ones would hide. For n = 1 the index is 0 and the whole text is "y".
        text[n / 2] = 'y';
        const std::string key = "k" + text;
        vesk_doc* doc = vesk_doc_new();
        const vesk_node root = vesk_doc_root(doc);
        const vesk_node s = vesk_new_string(doc, text.data(), text.size());
        ASSERT_EQ(vesk_map_set(doc, root, key.data(), key.size(), s), VESK_OK);
        ASSERT_EQ(vesk_node_comment_set(doc, s, text.data(), text.size()), VESK_OK);
        const vesk_str got = vesk_string_get(doc, s);
        EXPECT_EQ(std::string(got.ptr, got.len), text);
        // The byte just past the length is readable and zero, so C callers may use the pointer as
        // a terminated string.
        EXPECT_EQ(got.ptr[got.len], '\0');
        vesk_owned_str written = vesk_doc_serialize(doc, nullptr, 0, nullptr);
        ASSERT_NE(written.ptr, nullptr);
        vesk_doc* again = vesk_doc_parse(written.ptr, written.len, "long", nullptr);
        ASSERT_NE(again, nullptr);
        // With a single key there is nothing to reorder, so the position stays 0 and the output
        // must equal the first one; only damage to the bytes could show.
        vesk_doc_order(again);
        const vesk_node back = vesk_map_get(again, vesk_doc_root(again), key.data(), key.size());
        const vesk_str value = vesk_string_get(again, back);
        const vesk_str comment = vesk_node_comment_get(again, back);
        EXPECT_EQ(std::string(value.ptr, value.len), text);
        EXPECT_EQ(std::string(comment.ptr, comment.len), text);
        EXPECT_EQ(vesk_map_key_at(again, vesk_doc_root(again), 0).len, key.size());
        vesk_owned_str rewritten = vesk_doc_serialize(again, nullptr, 0, nullptr);
        EXPECT_EQ(std::string(rewritten.ptr, rewritten.len), std::string(written.ptr, written.len));
        vesk_owned_str_free(&written);
        vesk_owned_str_free(&rewritten);
        vesk_doc_free(again);
        vesk_doc_free(doc);
    }
}

TEST_F(DocFixture, HeaderCommentsOfArraysAndTables) {
    for (vesk_node h : {vesk_new_array(doc), vesk_new_table(doc), vesk_new_keyed_table(doc)}) {
        // The header comment is set first and read after the own comment is written, so a shared
        // field would show up as "own".
        ASSERT_EQ(vesk_node_header_comment_set(doc, h, "head", 4), VESK_OK) << h;
        vesk_node_comment_set(doc, h, "own", 3);
        EXPECT_EQ(view(vesk_node_header_comment_get(doc, h)), "view 'head'") << h;
        EXPECT_EQ(view(vesk_node_comment_get(doc, h)), "view 'own'") << h;
    }
}

TEST_F(DocFixture, StringTextIsBytesOfExactLength) {
    const vesk_node s = vesk_new_string(doc, "first", 5);
    EXPECT_EQ(view(vesk_string_get(doc, s)), "view 'first'");
    // A plain array has no terminator of its own, so sizeof gives 4. The zero byte inside and the
    // 0xFF, which is never valid in UTF-8, must both pass unchanged.
    const char bytes[] = {'a', '\0', 'b', '\xFF'};
    ASSERT_EQ(vesk_string_set(doc, s, bytes, sizeof bytes), VESK_OK);
    const vesk_str v = vesk_string_get(doc, s);
    ASSERT_EQ(v.len, 4u);
    EXPECT_EQ(std::string(v.ptr, v.len), std::string(bytes, 4));
    EXPECT_EQ(v.ptr[4], '\0');
    // The view points at the stored text itself.
    EXPECT_EQ(vesk_string_get(doc, s).ptr, v.ptr);
    // A length of 0 wins over a valid pointer, and below a null pointer wins over a length of 7:
    // either one alone makes the text empty.
    ASSERT_EQ(vesk_string_set(doc, s, "ignored", 0), VESK_OK);
    EXPECT_EQ(view(vesk_string_get(doc, s)), kEmpty);
    ASSERT_EQ(vesk_string_set(doc, s, nullptr, 7), VESK_OK);
    EXPECT_EQ(view(vesk_string_get(doc, s)), kEmpty);
}
