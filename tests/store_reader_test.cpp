// The fast reader against the Parser followed by an import, which it
// replaces: on every text both refuse, or both build the same store, slot
// for slot. Texts: hand-picked corners of the grammar, the test data, the
// parse fuzzer's corpus, and seeded random mutations of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ffi/conversions.h"
#include "support/store_check.h"
#include "text/parser.h"
#include "text/store_reader.h"

using namespace vesk;

namespace {

// "" when the two agree, else what differs.
std::string disagreement(const std::string& text) {
    NodeStore fast;
    bool read = true;
    try {
        readDocument(text, "t", fast);
    } catch (const ParseError&) {
        read = false;
    }
    NodeStore reference;
    bool parsed = true;
    try {
        Parser parser(text, "t");
        importDocument(reference, parser.parseDocument());
    } catch (const ParseError&) {
        parsed = false;
    }
    if (read != parsed) return read ? "the reader took a text the parser refuses" : "the reader refused a document";
    if (!read) return "";
    const std::string want = test::describeStore(reference);
    const std::string got = test::describeStore(fast);
    return want == got ? "" : "stores differ:\n" + want + "\n----\n" + got;
}

const char* const kCorners[] = {
    "",
    "\n  \n# c\n\n\t\n",
    "a 1 b 2",
    "\"a b\" \"c d\"\n",
    "\"q\\\"k\" \"x\\ty\\n\\r\\\\\"",
    "a key",
    "\"key\" v",
    "\"\" \"\"",
    "a {\r\n b 1\r\n}\r\nc 2\r\n",
    "a\r\rb\n\r\nc",
    "a {\n  b 1\n  c {\n    d 2\n  }\n}",
    "a {}\nb []",
    "a { }\nb [ ]\nc { # gone\n}\nd [ # gone\n]",
    "a {\n b 1 } c 2\nd [\n x ] e 3",
    "l [\n a\n b c\n key\n]",
    "l [\n w\n {\n  x 1\n }\n {\n }\n]",
    "l [\n{\n} [\n]\n]",
    "# one\n#\n# three\na 1\n#\n#\nb 2\n# end",
    "#\n# x\na 1",
    "a [\n # header\n x y\n # row\n 1 2\n # tail\n]\n# after\nb 1",
    "a [\n # first\n x\n]",
    "a [\n # dropped\n\n]",
    "a [\n # pending\n {\n }\n]",
    "t [\n x # c\n 1 2\n]",
    "t [\n x y\n]",
    "t [\n x y\n 1 2\n 3 4\n]",
    "t [\n key a b\n k1 1 2\n k2 3 4\n]",
    "t [\n key # first\n a\n b\n]",
    "t [\n key a key b\n]",
    "t [\n key\n]",
    "t [\n key a\n]",
    "b {\n # inner\n x 1\n # trailing\n}\n# next\nc 2",
    "x \"\\\\\"",
    "w\x01\x7f\xff 1\n\xc3\xa9 \"\xe2\x80\x94\"",
    "a \"x\0y\"",
    // Invalid texts: the reader must refuse each one.
    "a",
    "a\n1",
    "key 1",
    "} 1",
    "] 1",
    "a {\n key 1\n}",
    "a {",
    "a [",
    "a [\n 1 2\n 3\n]",
    "a [\n x x\n]",
    "a [\n key x x\n]",
    "a [\n key x\n k 1\n k 2\n]",
    "a [\n key x\n k\n]",
    "a 1\na 2",
    "a {\n}\na 2",
    "a \"open",
    "a \"open\nb 1",
    "a \"bad \\q\"",
    "a \"ends \\",
    "a \"cr \\\r\n\"",
    "a \v",
    "a 1 \f",
    "a { b 1\n}",
    "a [ x\n]",
    "a [\n x y\n { }\n]",
    "a [\n x\n } ",
    "a [\n x y\n 1 2\n}\n",
    "a [\n x y\n 1 [\n]\n",
    "a [\n x\n]]",
    "a {\n}}",
};

TEST(StoreReader, AgreesOnCorners) {
    for (const char* corner : kCorners) {
        // Some corners hold a NUL: take every byte up to the end of the literal.
        const std::string text(corner);
        EXPECT_EQ(disagreement(text), "") << "text: " << text;
    }
    const std::string withNul("a \"x\0y\"\nb w\0rd\n", 16);
    EXPECT_EQ(disagreement(withNul), "");
}

std::vector<std::string> seedTexts() {
    std::vector<std::string> texts;
    const auto readAll = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    for (const char* dir : {VESK_TEST_DATA, VESK_PARSE_CORPUS}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) texts.push_back(readAll(entry.path()));
    }
    for (const char* corner : kCorners) texts.emplace_back(corner);
    return texts;
}

TEST(StoreReader, AgreesOnDataAndCorpus) {
    for (const std::string& text : seedTexts()) EXPECT_EQ(disagreement(text), "") << "text: " << text;
}

TEST(StoreReader, AgreesOnMutations) {
    const std::vector<std::string> seeds = seedTexts();
    const std::string bytes = " \t\n\r\"#[]{}\\key";
    std::mt19937 rng(17);
#ifdef VESK_SANITIZED
    const int rounds = 2000;
#else
    const int rounds = 20000;
#endif
    for (int i = 0; i < rounds; ++i) {
        std::string text = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
            const char c = rng() % 4 ? bytes[rng() % bytes.size()] : static_cast<char>(rng());
            switch (rng() % 3) {
                case 0: text.insert(at, 1, c); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                default: if (at < text.size()) text[at] = c; break;
            }
        }
        const std::string problem = disagreement(text);
        ASSERT_EQ(problem, "") << "text: " << text;
    }
}

}  // namespace
