// Writing documents and nodes through the C interface, and code names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ffi/boundary.h"
#include "reference/conversions.h"
#include "ffi/document.h"
#include "support/value_builders.h"
#include "vesk.h"

using namespace vesk;
using namespace vesk::test;

namespace {

// The UTF-8 bytes of an em dash, which the expected exception messages below contain.
const std::string kDash = "\xE2\x80\x94";

// Compares the whole struct bytewise, so a leftover message pointer, length, line or code makes it
// false.
bool allZero(const vesk_error& e) {
    static const vesk_error zero{};
    return std::memcmp(&e, &zero, sizeof e) == 0;
}

// The owned text as a string, after checking its NUL; releases it.
std::string take(vesk_owned_str s) {
    // A null text is recorded as a failure and then returned as a marker, so the caller's
    // comparison fails too instead of reading through null.
    EXPECT_NE(s.ptr, nullptr);
    if (!s.ptr) return "<null>";
    EXPECT_EQ(s.ptr[s.len], '\0');
    // The text must be copied before the release below frees its buffer.
    std::string text(s.ptr, s.len);
    vesk_owned_str_free(&s);
    return text;
}

// The marker keeps a missing message apart from an empty one.
std::string messageOf(const vesk_error& e) { return e.message ? std::string(e.message, e.message_len) : "<none>"; }

// Handles after import: root 1, name 2, s 3, k 4, list 5, x 6, {i j} 7, i 8,
// t 9 with rows 10 and 11, u 12 with rows 13 and 14.
Block sampleDocument() {
    // The order of insertion decides the handles, and the tests below name nodes by number. A
    // container is numbered before its contents, so a value added anywhere but at the end shifts
    // the handles after it.
    Block root;
    put(root, "name", str("a b", "c"));
    Block s;
    put(s, "k", str("v"));
    put(root, "s", VeskValue(std::move(s)));
    Array list;
    list.append(str("x"));
    Block inner;
    put(inner, "i", str("j"));
    // This comment belongs to the nested block. It is written when the list is, but not when the
    // block is written alone.
    list.append(commented(VeskValue(std::move(inner)), "ic"));
    put(root, "list", VeskValue(std::move(list)));
    Table t({"name", "age"});
    t.append(row({{"name", "Bob"}, {"age", "30"}}));
    t.append(row({{"name", "Al"}, {"age", "41"}}));
    put(root, "t", VeskValue(std::move(t)));
    KeyedTable u;
    u.rows["u1"] = row({{"name", "Ann"}});
    u.rows["u2"] = row({{"name", "Bo"}});
    put(root, "u", VeskValue(std::move(u)));
    return root;
}

// What sampleDocument() must write with one tab per level. Tabs occur only as indentation, which
// lets the indent test swap each one for another unit.
const char* const kSampleText =
    "# c\n"
    "name \"a b\"\n"
    "\n"
    "s {\n"
    "\tk v\n"
    "}\n"
    "\n"
    "list [\n"
    "\tx\n"
    "\t# ic\n"
    "\t{\n"
    "\t\ti j\n"
    "\t}\n"
    "]\n"
    "\n"
    "t [\n"
    "\tname age\n"
    "\tBob 30\n"
    "\tAl 41\n"
    "]\n"
    "\n"
    "u [\n"
    "\tkey name\n"
    "\tu1 Ann\n"
    "\tu2 Bo\n"
    "]\n";

class Writing : public ::testing::Test {
protected:
    // ASSERT needs a function returning void, so the setup cannot move to a constructor.
    void SetUp() override {
        doc = vesk_doc_new();
        ASSERT_NE(doc, nullptr);
        importDocument(doc->store, sampleDocument());
    }
    void TearDown() override {
        // Releases whatever message the test left in err.
        vesk_error_clear(&err);
        vesk_doc_free(doc);
    }

    vesk_doc* doc = nullptr;
    vesk_error err{};
};

}  // namespace

TEST_F(Writing, DocumentWithIndentUnits) {
    struct Case {
        const char* name;
        const char* indent;
        uint64_t len;
        std::string unit;
    };
    // The null case ignores its length of 7, while the last case uses only the first of its two
    // tabs.
    const Case cases[] = {
        {"null pointer is one tab", nullptr, 7, "\t"},
        {"two spaces", "  ", 2, "  "},
        {"length 0 is none", "xy", 0, ""},
        {"length is honoured", "\t\t", 1, "\t"},
    };
    for (const Case& c : cases) {
        // Derived from the tab version: with two spaces, the doubly indented "i j" gets four.
        std::string expected;
        for (const char* p = kSampleText; *p; ++p) {
            if (*p == '\t') {
                expected += c.unit;
            } else {
                expected += *p;
            }
        }
        EXPECT_EQ(take(vesk_doc_serialize(doc, c.indent, c.len, &err)), expected) << c.name;
        EXPECT_TRUE(allZero(err)) << c.name;
    }
}

TEST_F(Writing, NodeAloneOrWholeDocument) {
    struct Case {
        const char* name;
        vesk_node node;
        std::string text;
    };
    // Only the root is written without braces. Handle 0 and handle 15, one past the last node,
    // both fall back to the whole document.
    const Case cases[] = {
        {"string with a space, no key or comment", 2, "\"a b\""},
        {"block", 3, "{\n\tk v\n}"},
        {"nested block at depth 0, own comment left out", 7, "{\n\ti j\n}"},
        {"array", 5, "[\n\tx\n\t# ic\n\t{\n\t\ti j\n\t}\n]"},
        {"keyed table", 12, "[\n\tkey name\n\tu1 Ann\n\tu2 Bo\n]"},
        {"row alone is an empty string", 10, "\"\""},
        {"root", 1, kSampleText},
        {"handle 0", 0, kSampleText},
        {"beyond the store", 15, kSampleText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(take(vesk_node_serialize(doc, c.node, nullptr, 0, &err)), c.text) << c.name;
        EXPECT_TRUE(allZero(err)) << c.name;
    }
}

TEST_F(Writing, EmptyDocumentGivesEmptyBlock) {
    vesk_doc* empty = vesk_doc_new();
    const vesk_owned_str s = vesk_doc_serialize(empty, nullptr, 0, nullptr);
    // An empty text is still an allocated, terminated buffer, because a null pointer means
    // failure.
    ASSERT_NE(s.ptr, nullptr);
    EXPECT_EQ(s.len, 0u);
    EXPECT_EQ(s.ptr[0], '\0');
    vesk_free(s.ptr);
    vesk_doc_free(empty);
}

TEST_F(Writing, NullDocument) {
    // The earlier message must be replaced, not kept or added to.
    setErrorMessage(&err, "left from before");
    vesk_owned_str s = vesk_doc_serialize(nullptr, nullptr, 0, &err);
    EXPECT_EQ(s.ptr, nullptr);
    EXPECT_EQ(s.len, 0u);
    EXPECT_EQ(messageOf(err), "doc is null");
    EXPECT_EQ(err.message[err.message_len], '\0');
    EXPECT_EQ(err.line, 0u);
    EXPECT_EQ(err.code, 0);
    s = vesk_node_serialize(nullptr, 2, nullptr, 0, &err);
    EXPECT_EQ(s.ptr, nullptr);
    EXPECT_EQ(messageOf(err), "doc is null");
    // The error argument may be null even when the call fails.
    s = vesk_doc_serialize(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(s.ptr, nullptr);
}

TEST_F(Writing, SuccessClearsAnEarlierMessage) {
    setErrorMessage(&err, "left from before");
    err.line = 3;
    take(vesk_doc_serialize(doc, nullptr, 0, &err));
    EXPECT_TRUE(allZero(err));
}

TEST_F(Writing, TableRowLackingAColumnFails) {
    // Takes "age" out of the second row of t directly in the store. The table still declares the
    // column, so the row can no longer be written.
    Cells& cells = *cellsOf(*doc->store.slotAt(11));
    cells.erase(cells.find("age"));
    const std::string message = "exception: Table::append " + kDash + " missing required field 'age'";
    // The failure must read the same from the root as from the table itself.
    for (vesk_node node : {vesk_node{1}, vesk_node{9}}) {
        vesk_error_clear(&err);
        setErrorMessage(&err, "left from before");  // released by the call
        const vesk_owned_str s = vesk_node_serialize(doc, node, nullptr, 0, &err);
        EXPECT_EQ(s.ptr, nullptr) << node;
        EXPECT_EQ(s.len, 0u) << node;
        EXPECT_EQ(messageOf(err), message) << node;
        EXPECT_EQ(err.line, 0u) << node;
        EXPECT_EQ(err.offset, 0u) << node;
    }
    EXPECT_EQ(vesk_doc_serialize(doc, nullptr, 0, nullptr).ptr, nullptr);
    // The rest of the document still writes.
    EXPECT_EQ(take(vesk_node_serialize(doc, 3, "", 0, &err)), "{\nk v\n}");
}

TEST_F(Writing, KeyedTableRowLackingAColumnFails) {
    // Row 14 is the second row of u. The first still has "name", so the column remains and this
    // row lacks it.
    Cells& cells = *cellsOf(*doc->store.slotAt(14));
    cells.erase(cells.find("name"));
    const vesk_owned_str s = vesk_doc_serialize(doc, nullptr, 0, &err);
    EXPECT_EQ(s.ptr, nullptr);
    EXPECT_EQ(messageOf(err), "exception: OrderedMap::at " + kDash + " key not found: name");
}

TEST(ParseErrorCodeName, NamesAndEmptyView) {
    struct Case {
        uint32_t code;
        std::string name;
    };
    const Case cases[] = {
        {0, "UnexpectedToken"}, {1, "UnexpectedEOF"},      {2, "DuplicateKey"}, {3, "DuplicateField"},
        {4, "RaggedRow"},       {5, "InvalidEscape"},      {6, "UnterminatedString"},
        {7, "NestedBlock"},     {8, "ContentAfterBrace"}, {9, "KeyInBlock"},
        {10, ""},               {0xFFFFFFFFu, ""},
    };
    for (const Case& c : cases) {
        const vesk_str v = vesk_parse_error_code_name(c.code);
        // An unknown code gives an empty, terminated string and not null, so callers can print the
        // result unchecked.
        ASSERT_NE(v.ptr, nullptr) << c.code;
        EXPECT_EQ(std::string(v.ptr, v.len), c.name) << c.code;
        EXPECT_EQ(v.ptr[v.len], '\0') << c.code;
    }
    // The length leaves out the NUL: "Unexpected" has 10 letters and "Token" 5.
    EXPECT_EQ(vesk_parse_error_code_name(0).len, 15u);
}
