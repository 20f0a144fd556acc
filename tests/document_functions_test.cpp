// Parsing from memory, files and streams, and writing back, end to end
// through the C interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/read_file.h"
#include "vesk.h"

namespace {

using vesk::test::readFile;

std::string messageOf(const vesk_error& e) { return e.message ? std::string(e.message, e.message_len) : ""; }

// Parses `text`; fails the test on a parse error.
vesk_doc* parseOk(const std::string& text) {
    // The message is read into the failure text before vesk_error_clear releases it. An ASSERT
    // cannot return from a function that has a result, so a failed parse is recorded and the
    // caller still receives null.
    vesk_error err{};
    vesk_doc* doc = vesk_doc_parse(text.data(), text.size(), nullptr, &err);
    EXPECT_NE(doc, nullptr) << messageOf(err);
    vesk_error_clear(&err);
    return doc;
}

// Hands a null `indent` on with length 0. A null result pointer counts as a failure even for an
// empty document, which has to come back as a non-null pointer with length 0. The text is copied
// out before its buffer is freed.
std::string serialize(vesk_doc* doc, const char* indent = "  ") {
    vesk_error err{};
    vesk_owned_str out = vesk_doc_serialize(doc, indent, indent ? std::strlen(indent) : 0, &err);
    EXPECT_NE(out.ptr, nullptr) << messageOf(err);
    std::string text = out.ptr ? std::string(out.ptr, out.len) : "";
    vesk_owned_str_free(&out);
    return text;
}

std::string format(const std::string& text) {
    vesk_doc* doc = parseOk(text);
    std::string out = doc ? serialize(doc) : "";
    vesk_doc_free(doc);
    return out;
}

std::string tempPath(const char* name) { return ::testing::TempDir() + name; }

}  // namespace

TEST(DocumentFunctions, RealisticDocumentComesOutCanonical) {
    const std::string input = readFile(VESK_TEST_DATA "/realistic.vesk");
    const std::string expected = readFile(VESK_TEST_DATA "/realistic.expected");
    // If both data files read as empty, the comparison below would hold without testing anything.
    ASSERT_FALSE(input.empty());
    EXPECT_EQ(format(input), expected);
}

TEST(DocumentFunctions, ParseErrorFillsTheRecord) {
    const std::string text = "a 1\nb {\n  c [\n";
    vesk_error err{};
    EXPECT_EQ(vesk_doc_parse(text.data(), text.size(), "conf.vesk", &err), nullptr);
    EXPECT_EQ(err.code, 1);  // UnexpectedEOF
    EXPECT_EQ(err.line, 4u);
    EXPECT_EQ(err.column, 1u);
    EXPECT_EQ(err.offset, text.size());
    EXPECT_EQ(messageOf(err), "conf.vesk:4:1: error: expected ']', got end of file\n");

    const std::string dup = "x 1\n\tx \"a\\q\"\n";  // the bad escape wins over the duplicate
    EXPECT_EQ(vesk_doc_parse(dup.data(), dup.size(), nullptr, &err), nullptr);
    EXPECT_EQ(err.code, 5);
    EXPECT_EQ(err.line, 2u);
    EXPECT_EQ(err.column, 4u);
    EXPECT_EQ(err.offset, 7u);
    EXPECT_EQ(messageOf(err), "2:4: error: invalid escape '\\q'\n  \tx \"a\\q\"\n  \t  ^");
    vesk_error_clear(&err);
}

TEST(DocumentFunctions, EmptyAndNullTextsGiveEmptyDocuments) {
    struct Case {
        const char* text;
        uint64_t len;
    } cases[] = {{nullptr, 99}, {"", 0}};  // a null text is empty whatever the length
    for (const Case& c : cases) {
        vesk_error err{};
        vesk_doc* doc = vesk_doc_parse(c.text, c.len, nullptr, &err);
        ASSERT_NE(doc, nullptr);
        // The root has handle 1 even in an empty document, and handle 2 has kind 0 because no node
        // was made for it.
        EXPECT_EQ(vesk_doc_root(doc), 1u);
        EXPECT_EQ(vesk_node_kind(doc, 2), 0u);
        EXPECT_EQ(serialize(doc), "");
        vesk_doc_free(doc);
    }
}

TEST(DocumentFunctions, FileAndStreamFailures) {
    vesk_error err{};
    struct Case {
        const char* name;
        vesk_doc* (*call)(vesk_error*);
        std::string message;
    } cases[] = {
        {"null path", [](vesk_error* e) { return vesk_doc_parse_file(nullptr, e); }, "path is null"},
        {"missing file", [](vesk_error* e) { return vesk_doc_parse_file("/nonexistent/dir/x.vesk", e); },
         "could not open: /nonexistent/dir/x.vesk"},
        // Opening a directory succeeds; reading it fails. That is an error,
        // not an empty document.
        {"read error", [](vesk_error* e) { return vesk_doc_parse_file("/", e); }, "file read error"},
        {"null stream", [](vesk_error* e) { return vesk_doc_parse_fp(nullptr, "s", e); }, "fp is null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(&err), nullptr) << c.name;
        EXPECT_EQ(messageOf(err), c.message) << c.name;
        EXPECT_EQ(err.line, 0u) << c.name;
        EXPECT_EQ(err.code, 0) << c.name;
    }
    std::FILE* writeOnly = std::fopen(tempPath("vesk_write_only").c_str(), "w");
    ASSERT_NE(writeOnly, nullptr);
    EXPECT_EQ(vesk_doc_parse_fp(writeOnly, nullptr, &err), nullptr);
    EXPECT_EQ(messageOf(err), "file read error");
    std::fclose(writeOnly);
    vesk_error_clear(&err);
}

TEST(DocumentFunctions, FileParsesWithItsPathAsSourceName) {
    const std::string path = tempPath("vesk_bad.vesk");
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is parsed.
        std::ofstream(path, std::ios::binary) << "a {\n";
    }
    vesk_error err{};
    EXPECT_EQ(vesk_doc_parse_file(path.c_str(), &err), nullptr);
    EXPECT_EQ(messageOf(err), path + ":2:1: error: expected '}', got end of file\n");

    { std::ofstream(path, std::ios::binary) << "a\r\nb 2\r\n"; }
    // The key `a` has no value. The error stands at column 2, right behind the key, so the
    // carriage return is taken as part of the line's end and not as a value.
    EXPECT_EQ(vesk_doc_parse_file(path.c_str(), &err), nullptr);
    EXPECT_EQ(err.line, 1u);
    EXPECT_EQ(err.column, 2u);

    { std::ofstream(path, std::ios::binary) << ""; }
    vesk_doc* doc = vesk_doc_parse_file(path.c_str(), &err);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(err.message, nullptr);
    EXPECT_EQ(serialize(doc), "");
    vesk_doc_free(doc);
}

#ifndef _WIN32
// A file that cannot tell its length (a named pipe) is read whole all the
// same, its buffer growing as the bytes come.
TEST(DocumentFunctions, FileOfUnknownLengthIsReadWhole) {
    const std::string path = tempPath("vesk_pipe");
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "key" + std::to_string(i) + " value\n";
    // Opening a pipe for reading blocks until something opens it for writing, and the other way
    // round, so the two ends need two threads.
    std::thread writer([&path, &text] {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    });
    vesk_error err{};
    vesk_doc* doc = vesk_doc_parse_file(path.c_str(), &err);
    // Joined before the next ASSERT: returning early with the thread still joinable would end the
    // whole program.
    writer.join();
    std::remove(path.c_str());
    ASSERT_NE(doc, nullptr) << messageOf(err);
    EXPECT_EQ(serialize(doc), text);
    vesk_doc_free(doc);
}
#endif

TEST(DocumentFunctions, StreamOfExactlyOneChunk) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // 2 + 4093 + 1 bytes make 4096, so the first read comes back full and the end is found by
    // reading again.
    const std::string text = "k " + std::string(4093, 'a') + "\n";
    ASSERT_EQ(text.size(), 4096u);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    vesk_error err{};
    vesk_doc* doc = vesk_doc_parse_fp(f, "chunk", &err);
    ASSERT_NE(doc, nullptr) << messageOf(err);
    EXPECT_TRUE(std::feof(f));  // the second read returned nothing
    EXPECT_EQ(serialize(doc), text);
    vesk_doc_free(doc);
    std::fclose(f);
}

TEST(DocumentFunctions, SuccessClearsAnEarlierMessage) {
    vesk_error err{};
    EXPECT_EQ(vesk_doc_parse("{", 1, nullptr, &err), nullptr);
    ASSERT_NE(err.message, nullptr);
    vesk_doc* doc = vesk_doc_parse("a b", 3, nullptr, &err);  // releases the message
    ASSERT_NE(doc, nullptr);
    const vesk_error zero{};
    EXPECT_EQ(std::memcmp(&err, &zero, sizeof err), 0);
    vesk_doc_free(doc);
}

// Writing is a fixpoint: what the writer produces reads back to itself.
TEST(DocumentFunctions, FormattingIsAFixpoint) {
    // The byte order mark is a literal of its own because `\xBF` directly followed by the b of
    // `bom` would be read as one longer hex escape.
    const char* corpus[] = {
        "",
        "a b\n",
        "a b c d\n",
        "k \"\"\nq \"key\"\nw \"a b\\t\\n\\\\ \\\"x\\\"\"\n",
        "# c1\n#\n# c3\na {\n}\nb []\n",
        "a {\n  # inner\n  b {\n    c [\n      x\n      {\n        d e\n      }\n      [\n        y\n      ]\n    ]\n  }\n}\n",
        "t [\n  # hc\n  a b\n  1 2\n  # rc\n  3 4\n]\n",
        "k [\n  key a \"b c\"\n  r1 1 2\n  \"key\" 3 4\n]\n",
        "k [\n  key\n  r1\n  r2\n]\n",
        "one [\n  only\n]\n",
        "single [\n  col\n  v\n]\n",
        "x [\n  a\n  b # tail\n  c\n]\n",
        "v \xEF\xBB\xBF" "bom\x01\x7F\xC3\xA9\n",
        "a b\r\nc {\r\n  d e\r\n}\r\n",
        "list [\n  { \n  }\n]\n",
    };
    for (const char* text : corpus) {
        vesk_doc* doc = vesk_doc_parse(text, std::strlen(text), nullptr, nullptr);
        if (!doc) {
            ADD_FAILURE() << "does not parse: " << text;
            continue;
        }
        // The first writing is not compared with the corpus text, which may have CRLF line ends or
        // a layout the writer changes; the second writing has to equal the first.
        const std::string once = serialize(doc, "\t");
        vesk_doc_free(doc);
        vesk_doc* again = vesk_doc_parse(once.data(), once.size(), nullptr, nullptr);
        ASSERT_NE(again, nullptr) << once;
        EXPECT_EQ(serialize(again, "\t"), once) << text;
        vesk_doc_free(again);
    }
}
