// The store writer and the whole-document ordering against the paths they
// replaced (support/reference_paths.h): over every document file of the
// project, the parse fuzz corpus, seeded random documents built and edited
// through the C interface, and hand-made documents with the odd cases
// (foreign handles, rows where values belong, rows that disagree with their
// table, comments everywhere, empty containers, deep nesting). Writing must
// give the same bytes or the same error message for every node and several
// indentation units; ordering the same store, handle for handle, or the same
// failure with the document left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/read_file.h"
#include "ffi/document.h"
#include "support/random_document.h"
#include "support/reference_paths.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk;
using namespace vesk::test;

namespace {

namespace fs = std::filesystem;

// Indentation units as the C interface takes them, and the unit each means.
struct Unit {
    const char* ptr;
    std::uint64_t len;
    std::string_view meaning;
};
// Null means one tab even with length 0, while a non-null pointer with length 0 means no
// indentation. In the fourth unit the length cuts two tabs to one, and the last shows that a unit
// need not be blank.
const Unit kUnits[] = {
    {nullptr, 0, "\t"}, {"", 0, ""}, {"  ", 2, "  "}, {"\t\t", 1, "\t"}, {"->", 2, "->"},
};

// Writing every node (all of them in a small store, a spread in a large
// one, and one handle beyond the store) and the whole document with every
// unit gives what the reference gives. Returns false at the first mismatch,
// which it reports.
bool writesAsReference(const vesk_doc* doc, const std::string& label) {
    const NodeStore& store = doc->store;
    const std::size_t count = store.slotCount();
    // Up to 300 slots every handle is tried. Above that about a tenth of the store is skipped each
    // time: 1000 slots give a step of 100 and the handles 0, 100 and so on to 1000.
    const std::size_t step = count <= 300 ? 1 : count / 10;
    std::vector<vesk_node> nodes;
    // Starting at 0 covers the whole document, since that handle writes all of it.
    for (std::size_t h = 0; h <= count; h += step) nodes.push_back(static_cast<vesk_node>(h));
    // Needed when the steps jump over the end: 305 slots give a step of 30, which stops at 300.
    // Where the loop already reached count, the handle is merely tried twice.
    nodes.push_back(static_cast<vesk_node>(count));
    for (const Unit& unit : kUnits) {
        for (vesk_node h : nodes) {
            // The reference gets the unit's meaning, the interface its raw pointer and length, so
            // the reading of those two arguments is tested as well.
            const Outcome expected = referenceWrite(store, h, unit.meaning);
            const Outcome actual = writtenThroughInterface(doc, h, unit.ptr, unit.len);
            // Failures are compared like texts: both sides must fail, and with the same message.
            if (actual != expected) {
                ADD_FAILURE() << label << ": node " << h << ", unit '" << unit.meaning << "'\nexpected "
                              << (expected.ok ? "text" : "failure") << ":\n"
                              << expected.text << "\nactual " << (actual.ok ? "text" : "failure") << ":\n"
                              << actual.text << "\nstore:\n"
                              << describeStore(store);
                // One report is enough, as the same difference would probably repeat for other
                // nodes and units, each time with the whole store printed.
                return false;
            }
        }
    }
    return true;
}

// The weights of the weighted orderings: listed keys of the generated
// documents with positive, negative, equal and NaN weights.
const char* const kWeightKeys[] = {"b", "a", "key", "", "two words", "c"};
// Paired with kWeightKeys by position: "b" has 2, "a" has -1, "key" and the empty key tie at 1,
// "two words" has NaN and "c" 0.5. NaN compares false with every number, so an ordering that
// relies on plain comparisons can go wrong there.
const float kWeights[] = {2.0f, -1.0f, 1.0f, 1.0f, std::nanf(""), 0.5f};

// Orders the document at whole-document level (natural, then weighted) and
// compares each result, and how the result writes, with the reference.
void ordersAsReference(vesk_doc* doc, const std::string& label) {
    const WeightTable table(kWeightKeys, kWeights, std::size(kWeightKeys));
    // Null stands for the natural order. The weighted pass starts from what the natural pass left,
    // not from the original document. The cast gives both list elements the same type.
    for (const WeightTable* weights : {static_cast<const WeightTable*>(nullptr), &table}) {
        const std::string which = label + (weights ? ", weighted order" : ", natural order");
        // Kept for the failure case, where the store must still match it, and for the report of a
        // mismatch.
        const std::string before = describeStore(doc->store);
        // Must run before the interface call, which reorders the same store. An empty result means
        // that the reference failed.
        const std::optional<std::string> expected = referenceOrder(doc->store, weights);
        if (weights) {
            vesk_doc_order_weighted(doc, kWeightKeys, kWeights, std::size(kWeightKeys));
        } else {
            vesk_doc_order(doc);
        }
        const std::string after = describeStore(doc->store);
        // The interface calls' own results are not looked at; failure is judged by the unchanged
        // store. The next order is still tried.
        if (!expected) {
            ASSERT_EQ(after, before) << which << ": a failed ordering changed the document";
            continue;
        }
        ASSERT_EQ(after, *expected) << which << "\nbefore:\n" << before;
        // Matching the reference is not enough: the links, indexes and free list must also be
        // consistent after the move.
        ASSERT_EQ(storeProblems(doc->store), "") << which;
        // The ordered document is written in full again, which covers layouts the original order
        // did not produce. A mismatch has been reported by then, so the function just stops.
        if (!writesAsReference(doc, which + ", then written")) return;
    }
}

// Takes ownership of the document and frees it, so callers must not use it afterwards. A null
// document, such as one from a failed parse, is a test failure.
void checkDocument(vesk_doc* doc, const std::string& label) {
    ASSERT_NE(doc, nullptr) << label;
    // Writing comes first because ordering changes the document. If writing already differs,
    // ordering is skipped, since it compares written output too.
    if (writesAsReference(doc, label)) ordersAsReference(doc, label);
    // A failed ASSERT inside ordersAsReference returns only from that function, so the document is
    // still freed here.
    vesk_doc_free(doc);
}

using vesk::test::readFile;

// Asks for no error details: a text that does not parse shows only as a null result.
vesk_doc* parse(std::string_view text) { return vesk_doc_parse(text.data(), text.size(), nullptr, nullptr); }

// ---- Hand-made documents ------------------------------------------------

vesk_node str(vesk_doc* doc, std::string_view text) { return vesk_new_string(doc, text.data(), text.size()); }

// A failed ASSERT ends only this helper; the builder that called it goes on with its next step.
void set(vesk_doc* doc, vesk_node block, std::string_view key, vesk_node child) {
    ASSERT_EQ(vesk_map_set(doc, block, key.data(), key.size(), child), VESK_OK) << key;
}

void comment(vesk_doc* doc, vesk_node h, std::string_view text) {
    ASSERT_EQ(vesk_node_comment_set(doc, h, text.data(), text.size()), VESK_OK);
}

// Cells are set in the order given, which the cases about reordered cells depend on. The row is
// returned unattached.
vesk_node row(vesk_doc* doc, std::initializer_list<std::pair<std::string_view, std::string_view>> cells) {
    const vesk_node r = vesk_new_row(doc);
    for (const auto& [c, v] : cells) vesk_row_set(doc, r, c.data(), c.size(), v.data(), v.size());
    return r;
}

// Repeated column names are kept, so {"b", "a", "b"} makes three columns.
vesk_node table(vesk_doc* doc, bool keyed, std::initializer_list<std::string_view> columns) {
    const vesk_node t = keyed ? vesk_new_keyed_table(doc) : vesk_new_table(doc);
    for (std::string_view c : columns) {
        if (keyed) {
            vesk_keyed_table_col_append(doc, t, c.data(), c.size());
        } else {
            vesk_table_col_append(doc, t, c.data(), c.size());
        }
    }
    return t;
}

struct HandMade {
    const char* name;
    std::function<void(vesk_doc*)> build;  // on a new document
};

// The name of a case becomes the label of its failures, so it says what is odd about the document.
const HandMade kHandMade[] = {
    {"a handle listed twice by one array: the second is not owned",
     [](vesk_doc* d) {
         const vesk_node a = vesk_new_array(d);
         const vesk_node s = str(d, "s");
         comment(d, s, "owned once");
         vesk_array_push(d, a, s);
         // The array now lists s at two positions, while the node has only one parent link.
         vesk_array_push(d, a, s);
         set(d, vesk_doc_root(d), "list", a);
     }},
    {"released handles reused elsewhere: foreign in a list, a block, a table",
     [](vesk_doc* d) {
         const vesk_node root = vesk_doc_root(d);
         const vesk_node a = vesk_new_array(d);
         const vesk_node b = vesk_new_block(d);
         const vesk_node t = table(d, false, {"x"});
         set(d, root, "a", a);
         set(d, root, "b", b);
         set(d, root, "t", t);
         const vesk_node gone = str(d, "gone");
         set(d, root, "gone", gone);
         // Removing the key releases the string, so gone now holds the handle of a free slot.
         vesk_map_remove(d, root, "gone", 4);
         vesk_array_push(d, a, gone);  // free slot: stored unchecked
         set(d, b, "stale", gone);
         vesk_table_row_append(d, t, gone);
         const vesk_node r = row(d, {{"x", "1"}});
         vesk_table_row_append(d, t, r);
         const vesk_node elsewhere = str(d, "reused");  // takes the freed slot
         comment(d, elsewhere, "not theirs");
         set(d, root, "z", elsewhere);
         // A handle far beyond this small store, then the reserved 0: neither names a node.
         vesk_array_push(d, a, 4000);
         vesk_array_push(d, a, 0);
     }},
    {"rows where values belong, with comments",
     [](vesk_doc* d) {
         const vesk_node root = vesk_doc_root(d);
         // This row stands directly under a key instead of in a table. A row written as a value
         // gives an empty string, so its cell does not appear.
         const vesk_node r = row(d, {{"a", "1"}});
         ASSERT_EQ(vesk_row_comment_set(d, r, "row comment", 11), VESK_OK);
         set(d, root, "r", r);
         const vesk_node a = vesk_new_array(d);
         const vesk_node r2 = row(d, {});
         // Set through the general node call, where the row above used the call meant for rows.
         comment(d, r2, "in a list");
         vesk_array_push(d, a, r2);
         set(d, root, "list", a);
         set(d, root, "b", vesk_new_block(d));
     }},
    {"table rows with reordered cells and repeated columns",
     [](vesk_doc* d) {
         // Each row holds "b" once though two columns ask for it, and the first row lists its
         // cells in another order than the columns.
         const vesk_node t = table(d, false, {"b", "a", "b"});
         vesk_table_row_append(d, t, row(d, {{"a", "1"}, {"b", "2"}}));
         vesk_table_row_append(d, t, row(d, {{"b", "3"}, {"a", "4"}}));
         set(d, vesk_doc_root(d), "t", t);
     }},
    {"table row with an unknown field",
     [](vesk_doc* d) {
         const vesk_node t = table(d, false, {"a", "b"});
         vesk_table_row_append(d, t, row(d, {{"a", "1"}, {"b", "2"}}));
         // "c" stands between the two known fields, so matching cells to columns by place would
         // meet it where "b" is due. The first row fits, so only this one is at odds with the
         // table.
         vesk_table_row_append(d, t, row(d, {{"a", "1"}, {"c", "2"}, {"b", "3"}}));
         set(d, vesk_doc_root(d), "t", t);
     }},
    {"table row missing fields: the smallest is named",
     [](vesk_doc* d) {
         const vesk_node t = table(d, false, {"z", "b", "a"});
         // The row lacks both "b" and "a". Column order would name "b" first, but "a" is the
         // smallest.
         vesk_table_row_append(d, t, row(d, {{"z", "1"}}));
         set(d, vesk_doc_root(d), "t", t);
     }},
    {"keyed table rows missing a column of the first row, or with extra ones",
     [](vesk_doc* d) {
         // The first row, not this list, decides the columns of a keyed table, so "a" and "b"
         // count here and "ignored" does not.
         const vesk_node k = table(d, true, {"ignored"});
         vesk_keyed_table_row_set(d, k, "r1", 2, row(d, {{"a", "1"}, {"b", "2"}}));
         // Has both columns in another order, plus an extra "c".
         vesk_keyed_table_row_set(d, k, "r2", 2, row(d, {{"b", "3"}, {"a", "4"}, {"c", "5"}}));
         // Lacks both "a" and "b", so this is the row that cannot be written.
         vesk_keyed_table_row_set(d, k, "r3", 2, row(d, {{"c", "6"}}));
         set(d, vesk_doc_root(d), "k", k);
     }},
    {"a keyed-table failure before a table failure: the table's wins",
     [](vesk_doc* d) {
         const vesk_node root = vesk_doc_root(d);
         const vesk_node k = table(d, true, {});
         vesk_keyed_table_row_set(d, k, "r1", 2, row(d, {{"a", "1"}}));
         // Without cells, this row lacks the "a" that the first row brings in.
         vesk_keyed_table_row_set(d, k, "r2", 2, row(d, {}));
         set(d, root, "k", k);
         // The failing table sits deeper and later than the keyed one, so stopping at the first
         // failure met on the way would report the wrong message.
         const vesk_node b = vesk_new_block(d);
         const vesk_node t = table(d, false, {"x"});
         vesk_table_row_append(d, t, row(d, {{"y", "1"}}));
         set(d, b, "t", t);
         set(d, root, "later", b);
     }},
    {"two failing tables: the first in document order wins",
     [](vesk_doc* d) {
         const vesk_node root = vesk_doc_root(d);
         const vesk_node a = vesk_new_array(d);
         const vesk_node t1 = table(d, false, {"x"});
         vesk_table_row_append(d, t1, row(d, {}));
         const vesk_node t2 = table(d, false, {"x"});
         vesk_table_row_append(d, t2, row(d, {{"w", "1"}}));
         // t1 was made first, but t2 comes first in the document. Looking for failures by handle
         // instead of by document order would pick t1.
         vesk_array_push(d, a, t2);
         set(d, root, "first", a);
         set(d, root, "second", t1);
     }},
    {"empty containers, with header comments",
     [](vesk_doc* d) {
         const vesk_node root = vesk_doc_root(d);
         for (const char* key : {"block", "array", "table", "keyed"}) {
             // The first letter of the key picks the container. A key with another first letter
             // would leave h at 0, naming no node.
             vesk_node h = 0;
             if (key[0] == 'b') h = vesk_new_block(d);
             if (key[0] == 'a') h = vesk_new_array(d);
             if (key[0] == 't') h = table(d, false, {"x"});
             if (key[0] == 'k') h = table(d, true, {"x"});
             vesk_node_header_comment_set(d, h, "header", 6);
             comment(d, h, key);
             set(d, root, key, h);
         }
         // Not empty like the containers above: it has a row, but neither columns nor cells. The
         // keyed table below is the same case with a row key.
         const vesk_node t = table(d, false, {});
         vesk_table_row_append(d, t, row(d, {}));
         set(d, root, "no columns", t);
         const vesk_node k = table(d, true, {});
         vesk_keyed_table_row_set(d, k, "only", 4, row(d, {}));
         set(d, root, "no columns keyed", k);
     }},
    {"comments everywhere, the root's too",
     [](vesk_doc* d) {
         const vesk_node root = vesk_doc_root(d);
         comment(d, root, "root comment");
         const vesk_node s = str(d, "v");
         // Mixes the line ends CRLF, lone CR and LF, with an empty line in the middle and a line
         // end at the close.
         comment(d, s, "a\r\nb\rc\n\nd\n");
         set(d, root, "s", s);
         const vesk_node a = vesk_new_array(d);
         vesk_node_header_comment_set(d, a, "h1\nh2", 5);
         const vesk_node item = str(d, "");
         // A comment that is nothing but a line end, on an item whose text is empty.
         comment(d, item, "\n");
         vesk_array_push(d, a, item);
         set(d, root, "a", a);
         const vesk_node t = table(d, false, {"c"});
         vesk_node_header_comment_set(d, t, "th", 2);
         // The cell is the very character that starts a comment in the text format.
         const vesk_node r = row(d, {{"c", "#"}});
         vesk_row_comment_set(d, r, "rc", 2);
         vesk_table_row_append(d, t, r);
         set(d, root, "t", t);
     }},
    {"deep nesting of blocks, arrays and tables",
     [](vesk_doc* d) {
         vesk_node cur = vesk_doc_root(d);
         for (int level = 0; level < 600; ++level) {
             // The kinds repeat as block, block, array. Level 599 leaves remainder 2, so the
             // innermost container is an array, which the push of the table after the loop relies
             // on.
             const vesk_node next = level % 3 == 2 ? vesk_new_array(d) : vesk_new_block(d);
             // Even levels get an empty comment instead of none.
             comment(d, next, level % 2 ? "odd" : "");
             // Each level gets a small sibling before the deep child, so writing has to go on
             // correctly beside the nesting. In blocks "z" is set before "k", which is not
             // alphabetical order.
             if (vesk_node_kind(d, cur) == VESK_KIND_ARRAY) {
                 vesk_array_push(d, cur, str(d, "x y"));
                 vesk_array_push(d, cur, next);
             } else {
                 set(d, cur, "z", str(d, "s"));
                 set(d, cur, "k", next);
             }
             cur = next;
         }
         const vesk_node t = table(d, false, {"a"});
         vesk_table_row_append(d, t, row(d, {{"a", "bottom"}}));
         vesk_array_push(d, cur, t);
     }},
};

// Texts longer than the writer's room for a token taken at once (4 KB):
// bare, with escapes on both sides of that size, and as keys, values, list
// items, table cells, row keys and comments of a parsed document, whose rows
// share their names.
std::string longTextsDocument() {
    const std::string bare(5000, 'w');
    // One byte over 4 KB before escaping.
    std::string escaped(4097, 'e');
    // Every seventh character needs an escape: a backslash at 0, a quote at 7, a backslash at 14
    // and so on, 586 in all.
    for (std::size_t i = 0; i < escaped.size(); i += 7) escaped[i] = i % 2 ? '"' : '\\';
    // Escaped by hand, independently of the writer under test. The 4097 characters, 586
    // backslashes and two quotes make 4685 bytes.
    std::string quoted = "\"";
    for (char c : escaped) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string text = "# " + bare + "\n" + bare + " " + quoted + "\n" + quoted + " " + bare + "\n";
    text += "list [\n" + bare + "\n]\nt [\na b\n" + bare + " " + quoted + "\n]\n";
    // The long texts serve as row keys here, and both rows fill the same column "c".
    text += "k [\nkey c\n" + quoted + " " + bare + "\n" + bare + " x\n]\n";
    return text;
}

}  // namespace

TEST(WriterDifferential, DocumentFiles) {
    std::vector<fs::path> files{fs::path(VESK_SOURCE_DIR) / "examples" / "sample.vesk"};
    for (const char* dir : {"tests/data", "tests/cli", "fuzz/corpus/fuzz_parse"}) {
        // Goes through the files directly in each directory, not those in its subdirectories.
        for (const auto& entry : fs::directory_iterator(fs::path(VESK_SOURCE_DIR) / dir)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    }
    std::size_t parsed = 0;
    for (const fs::path& file : files) {
        vesk_doc* doc = parse(readFile(file));
        // Files that do not parse are passed over, as there is no document to compare.
        if (!doc) continue;
        ++parsed;
        checkDocument(doc, file.string());
    }
    // Without this floor the test would pass even if hardly any file parsed and almost nothing was
    // compared.
    EXPECT_GT(parsed, 50u);
}

TEST(WriterDifferential, LongTexts) {
    checkDocument(parse(longTextsDocument()), "long texts");
}

TEST(WriterDifferential, RandomDocuments) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        // The label carries the seed, so a failing document can be built again on its own.
        checkDocument(randomDocument(seed), "seed " + std::to_string(seed));
        // A fatal failure in checkDocument returns only from that function, so the loop must look
        // for it. A writing mismatch is reported as non-fatal and does not stop the remaining
        // seeds.
        if (HasFatalFailure()) return;
    }
}

TEST(WriterDifferential, HandMadeDocuments) {
    for (const HandMade& c : kHandMade) {
        // Each case gets its own document, so handles and freed slots never carry over to the
        // next. checkDocument frees it.
        vesk_doc* doc = vesk_doc_new();
        c.build(doc);
        checkDocument(doc, c.name);
    }
}
