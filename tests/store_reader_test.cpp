// The fast reader against the Parser followed by an import, which it
// replaces: on every text both refuse, or both build the same store, slot
// for slot; and what vesk_doc_parse puts in the error record, with and
// without a source name, is byte for byte the Parser's first error. Texts:
// hand-picked corners of the grammar and of its errors, the test data, the
// parse fuzzer's corpus, seeded random mutations of them, mutations aimed at
// the error paths, and small documents cut or edited at every byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reference/conversions.h"
#include "support/error_record.h"
#include "support/store_check.h"
#include "text/byte_classes.h"
#include "reference/parser.h"
#include "text/store_reader.h"

using namespace vesk;
using namespace std::string_literals;

namespace {

const char* const kSourceName = "conf/app.vesk";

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
    if (read) {
        const std::string want = test::describeStore(reference);
        const std::string got = test::describeStore(fast);
        if (want != got) return "stores differ:\n" + want + "\n----\n" + got;
    }
    const std::string unnamed = test::errorRecordDifference(text, nullptr);
    if (!unnamed.empty()) return unnamed;
    return test::errorRecordDifference(text, kSourceName);
}

std::string shown(const std::string& text) { return "text: \"" + test::escapedBytes(text) + "\""; }

bool refusedByParser(const std::string& text) {
    try {
        Parser parser(text, "");
        parser.parseDocument();
        return false;
    } catch (const ParseError&) {
        return true;
    }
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

// A text with a name that says what it tries.
struct Named {
    std::string name;
    std::string text;
};

// "f1 f2 ... fN": a header of N distinct names.
std::string fieldNames(int n) {
    std::string names;
    for (int i = 1; i <= n; ++i) names += (i > 1 ? " f" : "f") + std::to_string(i);
    return names;
}

// Texts where the first error is the point: which of several errors wins,
// and where the error and its caret land.
const Named kErrorCorners[] = {
    // A duplicate key is only reported once its whole value is read, so an
    // error inside that value wins.
    {"duplicate block with a missing value inside", "a {\n}\na {\n b\n}"},
    {"duplicate block with the key word inside", "a 1\na {\n key x\n}"},
    {"duplicate block left open", "a 1\na {\n b 1\n"},
    {"duplicate block with its own duplicate inside", "a {\n b 1\n}\na {\n c 1\n c 2\n}"},
    {"duplicate block with a stray bracket inside", "a 1\na {\n ]\n}"},
    {"duplicate list with an unterminated string inside", "a 1\na [\n x\n \"y\n]"},
    {"duplicate list with a bad escape first", "a 1\na [\n \"\\q\"\n]"},
    {"duplicate list with a nested block on its first line", "a 1\na [\n x {\n]"},
    {"duplicate list with a duplicate in a block inside", "a 1\na [\n {\n  b 1\n  b 2\n }\n]"},
    {"duplicate list with a closing brace inside", "a 1\na [\n x\n }\n]"},
    {"duplicate list left open", "a 1\na [\n x\n"},
    {"duplicate empty list", "a 1\na [\n]"},
    {"duplicate table with a short row", "t 1\nt [\n x y\n 1\n]"},
    {"duplicate table with a long row", "t 1\nt [\n x y\n 1 2 3\n]"},
    {"duplicate table with a duplicate field", "t 1\nt [\n x x\n]"},
    {"duplicate table left open", "t 1\nt [\n x y\n 1 2\n"},
    {"duplicate table without errors inside", "t 1\nt [\n x y\n 1 2\n]"},
    {"duplicate keyed table with a ragged row", "t 1\nt [\n key x\n k 1 2\n]"},
    {"duplicate keyed table with a duplicate row", "t 1\nt [\n key x\n k 1\n k 2\n]"},
    {"duplicate keyed table without errors inside", "t 1\nt [\n key x\n k 1\n]"},
    {"duplicate in a block with a ragged table inside", "a {\n t 1\n t [\n  x y\n  1\n ]\n}"},
    // The same line after a duplicate: the value is read first.
    {"duplicate whose value is an unterminated string", "a 1\na \"x"},
    {"duplicate whose value has a bad escape", "a 1\na \"x\\qy\""},
    {"duplicate whose value is a vertical tab", "a 1\na \v"},
    {"duplicate then an unterminated string", "a 1\na 2 \"x\n"},
    {"duplicate then a bad escape", "a 1\na 2 \"\\q\"\n"},
    {"duplicate then a form feed", "a 1\na 2\f"},
    {"duplicate then a stray brace", "a 1\na 2 }"},
    {"duplicate block with a bad escape on its brace line", "a 1\na { \"\\q\"\n}"},
    {"duplicate list with an unterminated string on its bracket line", "a 1\na [ \"x\n]"},
    {"duplicate quoted key then an unterminated string", "a 1\n\"a\" b \"c"},
    // Rows: their own tokens, then the count, then the key.
    {"keyed row both ragged and a duplicate", "k [\n key a\n x 1\n x 1 2\n]"},
    {"keyed row a duplicate before a later ragged row", "k [\n key a\n x 1\n x 2\n y\n]"},
    {"keyed row ragged, duplicate and nested", "k [\n key a\n x 1\n x 1 2 {\n]"},
    {"keyed row ragged, duplicate and unterminated", "k [\n key a\n x 1\n x 1 2 \"z\n]"},
    {"keyed row key alone and a duplicate", "k [\n key a\n x 1\n x\n]"},
    {"keyed row quoted duplicate of a bare key", "k [\n key a\n x 1\n \"x\" 2\n]"},
    // Decoded keys stay for the duplicate check while decoded values around
    // them are given back.
    {"escaped key repeated after escaped values", "\"k\\t\" \"v\\n\"\n\"j\\t\" \"w\\n\"\n\"k\\t\" \"x\\n\""},
    {"escaped keys in a block around escaped values",
     "b {\n \"a\\t\" \"1\\n\"\n \"b\\t\" \"2\\\\\"\n \"a\\t\" 3\n}"},
    {"escaped row key repeated after escaped cells", "k [\n key a\n \"x\\t\" \"1\\n\"\n \"x\\t\" 2\n]"},
    {"table row short before a nested block", "t [\n a b\n 1\n 2 {\n]"},
    {"table row long with a nested list", "t [\n a b\n 1 2 3 [\n]"},
    {"table row made long by a comment cell", "t [\n a b\n 1 2 # c\n]"},
    {"keyed header with no names and a row", "k [\n key\n x 1\n]"},
    // Header names: the first repeated name in order is reported, whatever
    // the header's length.
    {"16 names, the 16th repeats the 1st", "t [\n" + fieldNames(15) + " f1\n]"},
    {"17 names, the 17th repeats the 1st", "t [\n" + fieldNames(16) + " f1\n]"},
    {"18 names, the 18th repeats the 17th", "t [\n" + fieldNames(17) + " f17\n]"},
    {"22 names, two late repeats", "t [\n" + fieldNames(20) + " f9 f2\n]"},
    {"21 names, a repeat early and one late", "t [\n f1 f2 f3 f2 " + fieldNames(20).substr(12) + " f1\n]"},
    {"19 names, a quoted repeat", "t [\n" + fieldNames(18) + " \"f3\"\n]"},
    {"20 names, one repeated three times", "t [\n" + fieldNames(17) + " f4 f4 f4\n]"},
    {"18 names, a longer name before the repeat", "t [\n" + fieldNames(16) + " f1x f1\n]"},
    {"keyed header of 18 names with a repeat", "k [\n key " + fieldNames(17) + " f5\n]"},
    {"keyed header of 17 names, the last repeats the first", "k [\n key " + fieldNames(16) + " f1\n]"},
    {"long names sharing a prefix, one repeated",
     "t [\n" + [] {
         std::string h;
         for (int i = 0; i < 20; ++i) h += " a_long_column_name_" + std::to_string(100 + i);
         return h + " a_long_column_name_107";
     }() + "\n]"},
    {"repeated header then a ragged row", "t [\n" + fieldNames(17) + " f2\n 1\n]"},
    // Escapes: a backslash before a line break is not an escape.
    {"escaped CR LF", "a \"x\\\r\ny\"\nb 1"},
    {"escaped CR", "a \"x\\\ry\""},
    {"escaped LF", "a \"x\\\ny\""},
    {"escaped CR LF in a key", "\"k\\\r\n\" 1"},
    {"escaped CR LF in a list item", "l [\n a\n \"b\\\r\n\"\n]"},
    {"escaped CR LF in a keyed row", "k [\n key a\n x \"\\\r\n\"\n]"},
    {"escaped CR LF at the end", "a \"x\\\r\n"},
    {"escaped CR LF after good escapes", "a \"\\n\\t\\\"\\\\\\\r\n\""},
    {"bad escape after good escapes", "a \"\\n\\t\\\\q\\q\""},
    {"escaped NUL", "a \"\\\0\""s},
    {"escaped high byte", "a \"\\\xff\""},
    {"escaped tab byte", "a \"\\\t\""},
    {"backslash last", "a \"x\\"},
    // The source line under the message keeps every byte.
    {"NUL in the line of the error", "w\0rd\n"s},
    {"high bytes in the line of the error", "\xc3\xa9 1\n\xc3\xa9\n"},
    {"comments before the error", "# c\n#\n# d\na"},
    {"deep error", "a {\n b {\n  c [\n   {\n    d\n   }\n  ]\n }\n}"},
    {"closing bracket for a block", "a {\n]"},
    {"closing brace for a list", "a {\n b [\n  x\n }\n}"},
    {"closing brace for a table", "t [\n a b\n}"},
    {"key word after a value", "a 1 key 2"},
    {"key word late in a block", "a {\n b 1\n key\n}"},
    // Tabs before the error give the caret's lead-in.
    {"tab before a key", "\ta\n"},
    {"tabs and blanks before a bad escape", "a {\n \t b\t\"\\q\"\n}"},
    {"tabs between a key and a vertical tab", "a\t\t\v"},
    {"tabs in a short row", "t [\n\ta\tb\n\t1\n]"},
    {"trailing tab at the end of an open block", "a {\n\tb 1\t"},
    {"line of tabs before the error", "\t\t\t\n\t\ta"},
    {"tabs after the error", "a \"\\q\"\t\tb\t"},
    {"tabs before a duplicate field", "t [\n\ta\t\tb\ta\n]"},
    // The end of the text, with and without a final line break.
    {"missing value at the end", "a"},
    {"missing value, LF", "a\n"},
    {"missing value, CR", "a\r"},
    {"missing value, CR LF", "a\r\n"},
    {"open block at the end", "a {"},
    {"open block, LF", "a {\n"},
    {"open block, CR LF", "a {\r\n"},
    {"open block after an entry", "a {\n b 1"},
    {"open block after an entry, LF", "a {\n b 1\n"},
    {"open block after blanks", "a {\n b 1\n  \t"},
    {"open list at the end", "l ["},
    {"open list after an item", "l [\n x"},
    {"open list after an item, LF", "l [\n x\n"},
    {"open table after a row", "t [\n a b\n 1 2"},
    {"open table after a row, LF", "t [\n a b\n 1 2\n"},
    {"short row at the end", "t [\n a b\n 1"},
    {"short row at the end, LF", "t [\n a b\n 1\n"},
    {"open keyed table after a row", "k [\n key a\n x 1"},
    {"open keyed table after a row, CR LF", "k [\n key a\n x 1\r\n"},
    {"unterminated string at the end", "a \"x"},
    {"unterminated string, LF", "a \"x\n"},
    {"duplicate at the end", "a 1\na 2"},
    {"duplicate at the end, LF", "a 1\na 2\n"},
    {"form feed at the end", "a 1 \f"},
    {"form feed, LF", "a 1 \f\n"},
    {"key word at the end of a block", "a {\n key"},
    {"key word in a block, LF", "a {\n key\n"},
};

// Every error token in every place the grammar can meet it; '@' marks the
// place.
const Named kErrorTokens[] = {
    {"unterminated string", "\"x"},
    {"bad escape", "\"\\q\""},
    {"vertical tab", "\v"},
    {"form feed", "\f"},
};
const Named kErrorPlaces[] = {
    {"key", "@ 1\n"},
    {"key after an entry", "a 1\n@ 2\n"},
    {"key in a block", "a {\n @ 1\n}\n"},
    {"value", "a @\n"},
    {"value in a block", "a {\n b @\n}\n"},
    {"after a value", "a 1 @\n"},
    {"after a closing brace", "a {\n} @\n"},
    {"after a closing bracket", "a [\n x\n] @\n"},
    {"first line of a list", "l [\n @\n]\n"},
    {"later list item", "l [\n x\n @\n]\n"},
    {"list item after a block", "l [\n {\n }\n @\n]\n"},
    {"first name of a table header", "t [\n @ b\n]\n"},
    {"second name of a table header", "t [\n a @\n]\n"},
    {"first name of a keyed header", "k [\n key @ b\n]\n"},
    {"later name of a keyed header", "k [\n key a @\n]\n"},
    {"first cell of a row", "t [\n a b\n @ 2\n]\n"},
    {"last cell of a row", "t [\n a b\n 1 @\n]\n"},
    {"key of a keyed row", "k [\n key a\n @ 1\n]\n"},
    {"cell of a keyed row", "k [\n key a\n x @\n]\n"},
    {"right after a brace", "a { @\n}\n"},
    {"right after a bracket", "a [ @\n]\n"},
    {"end of the text", "a 1\n@"},
};

// Each kind of line break before an error; '%' marks a break.
const Named kBreaks[] = {
    {"LF", "\n"}, {"CR", "\r"}, {"CR LF", "\r\n"}, {"LF CR", "\n\r"}, {"blank line", "\n \t\r\n"},
};
const Named kErrorsAfterBreaks[] = {
    {"missing value", "a 1%b 2%c%"},
    {"unterminated string", "a 1%b \"x%c 3%"},
    {"bad escape", "a 1%%b \"\\q\"%"},
    {"duplicate key", "a 1%b {%%}%a 2%"},
    {"short row", "t [%x y%1 2%3%]%"},
    {"open block", "a {%b 1%"},
    {"key word in a block", "a {%%key%}"},
    {"escaped line break", "a \"x\\%y\"%"},
    {"after comments", "# c%#%a%"},
};

std::string replaced(std::string text, char mark, const std::string& with) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
        text.replace(at, 1, with);
    }
    return text;
}

// The hand-picked error corners, then every error token in every place, then
// every error after every kind of line break.
std::vector<Named> errorCorners() {
    std::vector<Named> cases(std::begin(kErrorCorners), std::end(kErrorCorners));
    for (const Named& place : kErrorPlaces) {
        for (const Named& token : kErrorTokens) {
            cases.push_back({token.name + " as " + place.name, replaced(place.text, '@', token.text)});
        }
    }
    for (const Named& error : kErrorsAfterBreaks) {
        for (const Named& br : kBreaks) {
            cases.push_back({error.name + " after " + br.name, replaced(error.text, '%', br.text)});
        }
    }
    return cases;
}

TEST(StoreReader, AgreesOnErrorCorners) {
    for (const Named& c : errorCorners()) {
        EXPECT_TRUE(refusedByParser(c.text)) << c.name << ": no error; " << shown(c.text);
        EXPECT_EQ(disagreement(c.text), "") << c.name << "; " << shown(c.text);
    }
}

TEST(StoreReader, AgreesOnCorners) {
    for (const char* corner : kCorners) {
        // Some corners hold a NUL: take every byte up to the end of the literal.
        const std::string text(corner);
        EXPECT_EQ(disagreement(text), "") << shown(text);
    }
    const std::string withNul("a \"x\0y\"\nb w\0rd\n", 16);
    EXPECT_EQ(disagreement(withNul), "");
}

// Documents commenting thousands of nodes: their list of comments outgrows
// the reader's stack buffer and becomes the store's table in place, or, when
// too full for that, is copied into a table of its own.
TEST(StoreReader, AgreesOnManyComments) {
    for (int count : {1500, 2200, 3000}) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "# entry " + std::to_string(i) + "\n";
            if (i % 3 == 0) {
                text += "k" + std::to_string(i) + " [\n\t# first\n\tx\n\t# second\n\ty\n]\n";
            } else {
                text += "k" + std::to_string(i) + " v\n";
            }
        }
        EXPECT_EQ(disagreement(text), "") << count << " entries";
    }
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
    for (const std::string& text : seedTexts()) EXPECT_EQ(disagreement(text), "") << shown(text);
}

// Random mutations per test; fewer under the sanitizers, which are slower.
#ifdef VESK_SANITIZED
constexpr int kMutationRounds = 2000;
#else
constexpr int kMutationRounds = 20000;
#endif

TEST(StoreReader, AgreesOnMutations) {
    std::vector<std::string> seeds = seedTexts();
    for (const Named& c : errorCorners()) seeds.push_back(c.text);
    const std::string bytes = " \t\n\r\"#[]{}\\key";
    std::mt19937 rng(17);
    const int rounds = kMutationRounds;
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
        ASSERT_EQ(problem, "") << shown(text);
    }
}

// Pieces whose insertion, deletion or doubling tends to break a document:
// brackets, quotes, escapes, comments, every kind of line break, the
// whitespace that is an error, the key word and a blank.
const std::string kProvokers[] = {"{", "}", "[", "]", "\"", "\\", "#", "\n", "\r", "\v", "\f", "key", " "};

// The text with its line at `start` (up to and with its line feed) written
// twice: a duplicate key, a duplicate row, a duplicate header line.
std::string withLineTwice(const std::string& text, std::size_t start) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string::npos) return text + "\n" + text.substr(start);
    std::string doubled = text;
    doubled.insert(feed + 1, text, start, feed + 1 - start);
    return doubled;
}

// The text with the bare word that starts at or after `from` written twice
// on its line: a repeated header name, a long row, a key given twice.
std::string withWordTwice(const std::string& text, std::size_t from) {
    std::size_t start = from;
    while (start < text.size() && !isWordByte(text[start])) ++start;
    if (start == text.size()) return text;
    while (start > 0 && isWordByte(text[start - 1])) --start;
    std::size_t end = start;
    while (end < text.size() && isWordByte(text[end])) ++end;
    std::string doubled = text;
    doubled.insert(end, " " + text.substr(start, end - start));
    return doubled;
}

// One edit aimed at an error path.
void provoke(std::string& text, std::mt19937& rng) {
    const std::string& piece = kProvokers[rng() % std::size(kProvokers)];
    const unsigned edit = rng() % 5;
    if (edit == 4) {
        text = withWordTwice(text, rng() % (text.size() + 1));
        return;
    }
    if (edit == 3) {
        std::vector<std::size_t> starts{0};
        for (std::size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();
             at = text.find('\n', at + 1)) {
            starts.push_back(at + 1);
        }
        text = withLineTwice(text, starts[rng() % starts.size()]);
        return;
    }
    std::vector<std::size_t> found;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) found.push_back(at);
    if (edit == 0 || found.empty()) {
        text.insert(rng() % (text.size() + 1), piece);
    } else if (edit == 1) {
        text.erase(found[rng() % found.size()], piece.size());
    } else {
        text.insert(found[rng() % found.size()], piece);
    }
}

std::vector<std::string> validSeeds() {
    std::vector<std::string> valid;
    for (const std::string& text : seedTexts()) {
        if (!text.empty() && !refusedByParser(text)) valid.push_back(text);
    }
    return valid;
}

TEST(StoreReader, AgreesOnMutationsAimedAtErrors) {
    const std::vector<std::string> seeds = validSeeds();
    ASSERT_FALSE(seeds.empty());
    std::mt19937 rng(29);
    const int rounds = kMutationRounds;
    for (int i = 0; i < rounds; ++i) {
        std::string text = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 2);
        for (int e = 0; e < edits; ++e) provoke(text, rng);
        ASSERT_EQ(disagreement(text), "") << shown(text);
    }
}

TEST(StoreReader, AgreesOnEveryLineWrittenTwice) {
    for (const std::string& seed : validSeeds()) {
        for (std::size_t start = 0;;) {
            const std::string text = withLineTwice(seed, start);
            ASSERT_EQ(disagreement(text), "") << shown(text);
            const std::size_t feed = seed.find('\n', start);
            if (feed == std::string::npos || feed + 1 == seed.size()) break;
            start = feed + 1;
        }
    }
}

// Small documents holding every construct, cut short and edited at every
// byte.
const Named kSmallDocuments[] = {
    {"blocks, escapes and CR LF breaks",
     "# head\r\nname \"a \\\"b\\\" \\\\ c\"\r\nblock {\r\n  inner \"x\\ty\"\r\n  deeper {\r\n    z 1\r\n  }\r\n}\r\n"},
    {"lists and a table",
     "list [\n  # first\n  one\n  \"two words\"\n  {\n    k v\n  }\n  [\n    x\n  ]\n]\n"
     "table [\n  a b\n  1 2\n  \"3\" 4\n]\n"},
    {"a keyed table and CR breaks", "users [\r  key name role\r  # c\r  u1 Ann admin\r  u2 \"Bo B\" \"key\"\r]\rend 1"},
};

TEST(StoreReader, AgreesOnSmallDocumentsEditedAtEveryByte) {
    std::vector<Named> documents(std::begin(kSmallDocuments), std::end(kSmallDocuments));
    std::ifstream in(std::filesystem::path(VESK_TEST_DATA) / "realistic.vesk", std::ios::binary);
    std::ostringstream realistic;
    realistic << in.rdbuf();
    documents.push_back({"the realistic test document", realistic.str()});
    for (const Named& doc : documents) {
        ASSERT_FALSE(refusedByParser(doc.text)) << doc.name;
        for (std::size_t at = 0; at <= doc.text.size(); ++at) {
            std::vector<std::string> edited{doc.text.substr(0, at)};
            if (at < doc.text.size()) {
                edited.push_back(std::string(doc.text).erase(at, 1));
                edited.push_back(std::string(doc.text).insert(at, 1, doc.text[at]));
            }
            for (const std::string& piece : kProvokers) edited.push_back(std::string(doc.text).insert(at, piece));
            for (const std::string& text : edited) {
                ASSERT_EQ(disagreement(text), "") << doc.name << ", edited at byte " << at << "; " << shown(text);
            }
        }
    }
}

}  // namespace
