// Conventions shared by the whole C interface: version, memory, error record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "ffi/boundary.h"
#include "vesk.h"

using namespace vesk;

namespace {
// Compares the whole record byte by byte, so a field left set anywhere in it fails the test.
bool allZero(const vesk_error& e) {
    static const vesk_error zero{};
    return std::memcmp(&e, &zero, sizeof e) == 0;
}
}  // namespace

TEST(Conventions, VersionAndFrees) {
    EXPECT_EQ(vesk_ffi_abi_version(), 3u);
    vesk_free(nullptr);
    // The memory comes from malloc because the library releases it. Its four bytes leave room for
    // a NUL after the length of 3, and they are never read.
    vesk_owned_str s{static_cast<char*>(std::malloc(4)), 3};
    vesk_owned_str_free(&s);
    vesk_owned_str none{nullptr, 0};
    vesk_owned_str_free(&none);
    vesk_owned_str_free(nullptr);
}

// Clearing must accept a null record, one that is already clear, and one that holds a message and
// a line.
TEST(Conventions, ErrorClear) {
    vesk_error_clear(nullptr);
    vesk_error e{};
    vesk_error_clear(&e);
    EXPECT_TRUE(allZero(e));
    setErrorMessage(&e, "boom");
    e.line = 3;
    vesk_error_clear(&e);
    EXPECT_TRUE(allZero(e));
}

// An empty view still has a pointer that can be read, so callers may treat it as a C string.
TEST(Conventions, EmptyViewPointsAtNul) {
    const vesk_str v = emptyView();
    ASSERT_NE(v.ptr, nullptr);
    EXPECT_EQ(v.len, 0u);
    EXPECT_EQ(*v.ptr, '\0');
}

TEST(Conventions, ReportingFillsTheRecord) {
    vesk_error e{};
    setErrorMessage(&e, "left from before");  // released by the next call
    // When the function throws, reporting returns its second argument, here -1, and puts
    // "exception: " before the text of what(). The line and code stay 0, as no position is known.
    int r = reporting(&e, -1, []() -> int { throw std::invalid_argument("Table::append \xE2\x80\x94 x"); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(e.line, 0u);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(std::string(e.message, e.message_len), "exception: Table::append \xE2\x80\x94 x");
    EXPECT_EQ(e.message[e.message_len], '\0');

    // An int is not a std::exception, so there is no text to pass on and a fixed message is used.
    reporting(&e, -1, []() -> int { throw 42; });
    EXPECT_EQ(std::string(e.message, e.message_len), "unknown exception");

    reporting(&e, -1, []() -> int {
        // The excerpt is indented by two spaces, so its own four become six. The caret stands
        // under column 5, after 2 + 4 spaces. The offset reported is the last number of the
        // position, 24.
        throw ParseError(ParseErrorCode::DuplicateKey, SourcePos{3, 5, 20, 24}, "duplicate key 'a'", "f.vesk", "    a 1");
    });
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.line, 3u);
    EXPECT_EQ(e.column, 5u);
    EXPECT_EQ(e.offset, 24u);
    EXPECT_EQ(std::string(e.message, e.message_len), "f.vesk:3:5: error: duplicate key 'a'\n      a 1\n      ^");

    // A call that succeeds passes its result through and also clears the record, so the duplicate
    // key error from before is gone.
    EXPECT_EQ(reporting(&e, -1, [] { return 7; }), 7);
    EXPECT_TRUE(allZero(e));
    // With no record to fill, the exception is still caught and the fallback returned.
    EXPECT_EQ(reporting(nullptr, -1, []() -> int { throw 1; }), -1);
}

// A view a document handed out may be passed straight back to a call that
// changes the same document, even when the call moves the text it views:
// each call gives the same document as with a copy of the text.
TEST(Conventions, ViewsOfTheSameDocumentAreValidArguments) {
    static const char kText[] =
        "a x\nb y\n"
        "blk {\n  k1 v1\n  k2 v2\n  k3 v3\n  k4 v4\n  k5 v5\n  k6 v6\n  k7 v7\n  k8 v8\n  k9 v9\n}\n"
        "tab [\n  c1 c2\n  p q\n]\n"
        "kt [\n  key n1 n2\n  r1 s t\n  r2 u w\n]\n";
    // The document of one run with the handles the calls need; row is the first row of tab.
    struct Doc {
        vesk_doc* doc;
        vesk_node root, a, b, blk, tab, row, kt;
    };
    using Call = void (*)(Doc&, const std::function<std::pair<const char*, uint64_t>(vesk_str)>&);
    // Each call passes its views through arg, which gives back either the view itself or a copy.
    // Statuses are ignored: the test asks only that both runs end in the same document, even where
    // a call may refuse.
    const std::pair<const char*, Call> calls[] = {
        {"map_set", [](Doc& d, auto& arg) {
             auto [k, n] = arg(vesk_map_key_at(d.doc, d.blk, 0));
             vesk_map_set(d.doc, d.blk, k, n, vesk_new_string(d.doc, "z", 1));
         }},
        {"map_remove", [](Doc& d, auto& arg) {
             // The key passed in is the text of the very entry being removed.
             auto [k, n] = arg(vesk_map_key_at(d.doc, d.blk, 0));
             vesk_map_remove(d.doc, d.blk, k, n);
         }},
        {"map_get_or_insert", [](Doc& d, auto& arg) {
             // Key "k4" is read from blk but inserted into the root, so the view belongs to
             // another container than the one that changes.
             auto [k, n] = arg(vesk_map_key_at(d.doc, d.blk, 3));
             vesk_map_get_or_insert(d.doc, d.root, k, n);
         }},
        {"keyed_table_row_remove", [](Doc& d, auto& arg) {
             auto [k, n] = arg(vesk_keyed_table_row_key_at(d.doc, d.kt, 0));
             vesk_keyed_table_row_remove(d.doc, d.kt, k, n);
         }},
        {"keyed_table_row_set", [](Doc& d, auto& arg) {
             // The new row is built before the key's view is taken, so that no other change comes
             // between taking the view and using it.
             const vesk_node row = vesk_new_row(d.doc);
             vesk_row_set(d.doc, row, "n1", 2, "e", 1);
             vesk_row_set(d.doc, row, "n2", 2, "f", 1);
             auto [k, n] = arg(vesk_keyed_table_row_key_at(d.doc, d.kt, 1));
             vesk_keyed_table_row_set(d.doc, d.kt, k, n, row);
         }},
        {"row_set existing", [](Doc& d, auto& arg) {
             // Sets column c1 to "q", a text taken from the same row.
             auto [c, cn] = arg(vesk_row_col_name_at(d.doc, d.row, 0));
             auto [v, vn] = arg(vesk_row_col_value_at(d.doc, d.row, 1));
             vesk_row_set(d.doc, d.row, c, cn, v, vn);
         }},
        {"row_set new", [](Doc& d, auto& arg) {
             // Uses the cell text "q" as the name of a column the row does not have, with "p" as
             // its value.
             auto [c, cn] = arg(vesk_row_col_value_at(d.doc, d.row, 1));
             auto [v, vn] = arg(vesk_row_col_value_at(d.doc, d.row, 0));
             vesk_row_set(d.doc, d.row, c, cn, v, vn);
         }},
        {"row_remove", [](Doc& d, auto& arg) {
             auto [c, cn] = arg(vesk_row_col_name_at(d.doc, d.row, 0));
             vesk_row_remove(d.doc, d.row, c, cn);
         }},
        {"string_set", [](Doc& d, auto& arg) {
             auto [t, n] = arg(vesk_string_get(d.doc, d.b));
             vesk_string_set(d.doc, d.a, t, n);
         }},
        {"comment_set", [](Doc& d, auto& arg) {
             vesk_node_comment_set(d.doc, d.a, "note", 4);
             auto [t, n] = arg(vesk_node_comment_get(d.doc, d.a));
             vesk_node_comment_set(d.doc, d.b, t, n);
         }},
        {"new_string as slots grow", [](Doc& d, auto& arg) {
             for (int i = 0; i < 40; ++i) {
                 // The view is taken again in each round, because the nodes made in the round
                 // before may have moved the text.
                 auto [t, n] = arg(vesk_string_get(d.doc, d.a));
                 vesk_array_push(d.doc, vesk_map_get_or_insert(d.doc, d.root, "list", 4), vesk_new_string(d.doc, t, n));
             }
         }},
        {"table_col_append", [](Doc& d, auto& arg) {
             auto [c, n] = arg(vesk_table_col_name(d.doc, d.tab, 0));
             vesk_table_col_append(d.doc, d.tab, c, n);
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        std::string out[2];
        // The first run passes the views themselves, the second copies of them. Each starts from a
        // freshly parsed document, so neither sees the other's changes.
        for (int copied = 0; copied < 2; ++copied) {
            Doc d{};
            d.doc = vesk_doc_parse(kText, sizeof kText - 1, nullptr, nullptr);
            ASSERT_NE(d.doc, nullptr);
            d.root = vesk_doc_root(d.doc);
            for (auto [h, key] : {std::pair{&d.a, "a"}, {&d.b, "b"}, {&d.blk, "blk"}, {&d.tab, "tab"}, {&d.kt, "kt"}}) {
                *h = vesk_map_get(d.doc, d.root, key, std::strlen(key));
            }
            d.row = vesk_table_row_at(d.doc, d.tab, 0);
            // A deque does not move its elements when it grows at the end, so the pointer to the
            // first copy stays valid when a call such as row_set asks for a second.
            std::deque<std::string> copies;
            call(d, [&](vesk_str v) -> std::pair<const char*, uint64_t> {
                if (!copied) return {v.ptr, v.len};
                return {copies.emplace_back(v.ptr, v.len).c_str(), v.len};
            });
            vesk_owned_str s = vesk_doc_serialize(d.doc, nullptr, 0, nullptr);
            // The text is copied out before both it and the document are released.
            out[copied].assign(s.ptr, s.len);
            vesk_owned_str_free(&s);
            vesk_doc_free(d.doc);
        }
        EXPECT_EQ(out[0], out[1]);
    }
}
