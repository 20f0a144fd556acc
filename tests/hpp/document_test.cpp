// vesk::document: parsing, loading and writing, the service document edited
// through the header and through the C calls alike, and every failure path
// of parsing and writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "support/read_file.h"
#include "vesk.hpp"

namespace {

using vesk::test::readFile;

const std::string kService = VESK_BINDING_DATA "/service.vesk";
const std::string kEdited = VESK_BINDING_DATA "/service.edited";

// The four edits every binding makes to the service document, here with the
// C calls alone; the output is what the bindings must match byte for byte.
std::string editWithC(const std::string &text) {
    vesk_doc *doc = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
    EXPECT_NE(doc, nullptr);
    vesk_node root = vesk_doc_root(doc);
    EXPECT_EQ(vesk_string_set(doc, vesk_map_get(doc, root, "port", 4), "8081", 4), VESK_OK);
    const std::string comment = "Moved with the balancer.";
    EXPECT_EQ(vesk_node_comment_set(doc, vesk_map_get(doc, root, "region", 6), comment.data(), comment.size()),
              VESK_OK);
    vesk_node features = vesk_map_get(doc, root, "features", 8);
    // Replaces the second item by a new node, while the header test below changes the text of the
    // existing one; both must write the same bytes.
    EXPECT_EQ(vesk_array_set(doc, features, 1, vesk_new_string(doc, "rate limits v2", 14)), VESK_OK);
    vesk_node bo = vesk_table_row_at(doc, vesk_map_get(doc, root, "staff", 5), 1);
    EXPECT_EQ(vesk_row_set(doc, bo, "phone", 5, "+1 555 0199", 11), VESK_OK);
    vesk_owned_str out = vesk_doc_serialize(doc, "    ", 4, nullptr);
    std::string written(out.ptr, out.len);
    vesk_owned_str_free(&out);
    vesk_doc_free(doc);
    return written;
}

} // namespace

TEST(HppDocument, ServiceEditsMatchTheCInterfaceByteForByte) {
    const std::string text = readFile(kService);
    ASSERT_FALSE(text.empty());
    const std::string expected = readFile(kEdited);
    // Checks the C calls against the stored file first. If this stops the test, the difference
    // lies there and not in the header.
    ASSERT_EQ(editWithC(text), expected);

    vesk::document doc = vesk::document::parse(text);
    vesk::block root = doc.root();
    root.set("port", "8081");
    root.find("region").set_comment("Moved with the balancer.");
    root.find("features").as<vesk::array>()[1].as<vesk::string>().set("rate limits v2");
    root.find("staff").as<vesk::table>()[1].set("phone", "+1 555 0199");
    EXPECT_EQ(doc.dump("    "), expected);

    // The edits kept everything else: the untouched document writes as the
    // C interface writes it.
    vesk::document untouched = vesk::document::load(kService);
    // `get()` lends the handle and the document still frees it, so just the written text is
    // released here. A null indent must match the default of dump(), which is a tab.
    vesk_owned_str c_out = vesk_doc_serialize(untouched.get(), nullptr, 0, nullptr);
    EXPECT_EQ(untouched.dump(), std::string(c_out.ptr, c_out.len));
    vesk_owned_str_free(&c_out);
}

TEST(HppDocument, ParseErrorsCarryCodePositionAndMessage) {
    struct Case {
        const char *name;
        std::string text;
        std::int32_t code;
        const char *codeName;
        std::uint32_t line, column;
        std::uint64_t offset;
    };
    const Case cases[] = {
        {"open block", "a 1\nb {\n", 1, "UnexpectedEOF", 3, 1, 8},
        {"duplicate key", "a 1\n  a 2\n", 2, "DuplicateKey", 2, 3, 6},
        {"ragged row", "t [\n  x y\n  1\n]\n", 4, "RaggedRow", 3, 3, 12},
        {"bad escape", "s \"\\q\"\n", 5, "InvalidEscape", 1, 3, 2},
        {"NUL after brace", std::string("a {\0}\n", 6), 8, "ContentAfterBrace", 1, 4, 3},
        {"missing value", "k\n", 0, "UnexpectedToken", 1, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vesk_error cErr{};
        // The C call supplies the expected message, so the table does not repeat it; it is copied
        // before the record is cleared.
        ASSERT_EQ(vesk_doc_parse(c.text.data(), c.text.size(), "conf.vesk", &cErr), nullptr);
        const std::string cMessage(cErr.message, cErr.message_len);
        vesk_error_clear(&cErr);
        try {
            vesk::document::parse(c.text, "conf.vesk");
            ADD_FAILURE() << "parsed";
        } catch (const vesk::parse_error &e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.code_name(), c.codeName);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.column(), c.column);
            EXPECT_EQ(e.offset(), c.offset);
            EXPECT_EQ(e.message(), cMessage);
            // rfind with position 0 can match just at the start, so this checks that the message
            // begins with what().
            EXPECT_EQ(e.message().rfind(e.what(), 0), 0u);
            EXPECT_EQ(e.message().rfind("conf.vesk:", 0), 0u);
            // what() is the message without a line break at its end (one
            // ends there when the error stands on an empty last line).
            const std::string what = e.what();
            EXPECT_TRUE(what.empty() || what.back() != '\n') << what;
            if (e.message().find('\0') == std::string::npos) {
                EXPECT_EQ(what, e.message().substr(0, what.size()));
            }
        }
    }
}

TEST(HppDocument, SaveReplacesTheFileWholeAndKeepsItsPermissions) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "vesk_save";
    // A folder left by an earlier run would upset the count of files below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "app.vesk";
    std::ofstream(file, std::ios::binary) << "old text\n";
    // Set by hand so that a save which puts a new file in place of the old one has permissions to
    // carry over.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    vesk::document doc = vesk::document::parse("a {\nb 1\n}\n");
    doc.save(file, "  ");
    EXPECT_EQ(readFile(file.string()), "a {\n  b 1\n}\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Indentation is not part of the document: saved with two spaces, it is written with the
    // default tab once loaded.
    EXPECT_EQ(vesk::document::load(file).dump(), "a {\n\tb 1\n}\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a temporary file is left";

    // A folder that does not exist: nothing is written, the error names the path.
    const fs::path nowhere = dir / "missing" / "app.vesk";
    try {
        doc.save(nowhere);
        ADD_FAILURE() << "saved";
    } catch (const vesk::error &e) {
        EXPECT_EQ(e.message(), "could not write: " + nowhere.string());
    }
    // The failed save made neither the missing folder nor a stray file in `dir`.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(HppDocument, LoadFailuresAreNotParseErrors) {
    const std::string missing = ::testing::TempDir() + "no-such-file.vesk";
    // parse_error is caught first, so that a missing file reported as one is told apart from a
    // plain vesk::error.
    try {
        vesk::document::load(missing);
        ADD_FAILURE() << "loaded";
    } catch (const vesk::parse_error &) {
        ADD_FAILURE() << "a missing file is no parse error";
    } catch (const vesk::error &e) {
        EXPECT_EQ(e.message(), "could not open: " + missing);
    }

    const std::string bad = ::testing::TempDir() + "bad.vesk";
    std::ofstream(bad, std::ios::binary) << "a [\n  b {\n";
    try {
        vesk::document::load(bad);
        ADD_FAILURE() << "loaded";
    } catch (const vesk::parse_error &e) {
        EXPECT_EQ(e.code_name(), "NestedBlock");
        EXPECT_EQ(e.message().rfind(bad + ":2:", 0), 0u) << e.message();
    }
}

// The header refuses such a row (see columns_test.cpp); the C interface
// accepts it, and writing then fails.
TEST(HppDocument, WritingARowThatDisagreesWithItsTableThrows) {
    vesk::document doc;
    vesk::table t = doc.new_table();
    t.add_column("a");
    t.add_column("b");
    // The row has no `b`; the C call lets it in where push would throw column_error. The columns
    // had to be added first, since a table with rows refuses new ones.
    ASSERT_EQ(vesk_table_row_append(doc.get(), t.handle(), doc.new_row({{"a", "1"}}).handle()), VESK_OK);
    doc.root().set("t", t);
    EXPECT_THROW(doc.dump(), vesk::error);
    EXPECT_THROW(t.dump(), vesk::error);
    // `b` is a column of the table, so setting it is allowed and completes the row; after that the
    // same document can be written.
    t[0].set("b", "2");
    EXPECT_EQ(doc.dump(" "), "t [\n a b\n 1 2\n]\n");
}

TEST(HppDocument, MovesTransferOwnership) {
    vesk::document a = vesk::document::parse("k v\n");
    vesk_doc *held = a.get();
    vesk::document b = std::move(a);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), held);
    vesk::document c;
    c = std::move(b); // frees c's empty document
    EXPECT_EQ(c.get(), held);
    EXPECT_EQ(c.root().get("k"), "v");
    // Assigning a document to itself must neither free it nor leave it empty.
    c = std::move(c);
    EXPECT_EQ(c.get(), held);

    // release() gives up the handle without freeing it; `back` then takes it over and frees it at
    // the end.
    vesk_doc *raw = c.release();
    EXPECT_EQ(c.get(), nullptr);
    vesk::document back(raw);
    EXPECT_EQ(back.dump(), "k v\n");
}

TEST(HppDocument, OrderingRenumbersAndWeighs) {
    vesk::document doc = vesk::document::parse("b {\n  z 1\n  y 2\n}\nc 3\na 4\n");
    // Without weights, texts come before blocks and keys are sorted within each group: a, c, then
    // b. The inner keys are sorted too.
    doc.order();
    EXPECT_EQ(doc.dump(" "), "a 4\nc 3\n\nb {\n y 2\n z 1\n}\n");
    // Weight goes before kind: c with 2 and b with 1 lead, and a, which has no weight, follows the
    // block.
    doc.order({{"c", 2.0f}, {"b", 1.0f}});
    EXPECT_EQ(doc.dump(" "), "c 3\n\nb {\n y 2\n z 1\n}\na 4\n");

    // Looked up after the document was ordered, since ordering may rebuild the nodes and number
    // them anew.
    vesk::block b = doc.root().find("b").as<vesk::block>();
    b.order({{"y", 1.0f}});
    EXPECT_EQ(b.dump(" "), "{\n z 1\n y 2\n}");
    b.order();
    EXPECT_EQ(b.dump(" "), "{\n y 2\n z 1\n}");
}
