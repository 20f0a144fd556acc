// The first error of a text: its code, message, position and rendered form,
// from the Parser and in the record vesk_doc_parse fills.
#include <gtest/gtest.h>

#include <string>

#include "reference/parser.h"
#include "vesk.h"

using namespace vesk;

namespace {

using Code = ParseErrorCode;

// One failing text with all that is expected of its first error. The rows below fill it by
// position, so a field added or moved here has to be matched in each row of kCases.
struct Case {
    const char* name;
    std::string text;
    Code code;
    // The bare message, without position or source line. It can carry raw bytes of the text: a
    // vertical tab where a value belongs gives a message that is just that byte.
    std::string message;
    std::uint32_t line;
    // Counted from 1 in bytes from the start of the line, a tab being one: after two tabs, "k" and
    // a space, the quote stands in column 5. Signed here, while the C record is compared as
    // unsigned.
    std::int32_t column;
    // Counted from 0 in bytes from the start of the text, line breaks included. An error at the
    // end of the text has the text's size as its offset: 3 for "l [".
    std::uint64_t offset;
    // The form without a source name: position and message, then the source line and the caret
    // line, each indented by two spaces. The caret's lead-in has column - 1 characters, with tabs
    // kept as tabs and the rest turned into spaces. When the error's line is empty, both lines are
    // left out and the text ends with the break after the message.
    std::string rendered;
};

// Ends in "got " so that a case can append the kind of token found. This string and kKey must stay
// above kCases: objects at namespace scope in one file are initialized in order, and the table
// concatenates both while it is being built.
const std::string kValue = "expected value (string, identifier, block, or array), got ";
// An unreadable token where a key belongs is reported with this text and the word "error". The
// same token where a value belongs gives its own lexical message instead, such as "unterminated
// string".
const std::string kKey = "expected key (identifier or string), got ";

const Case kCases[] = {
    // Where a value is missing, and the end of the text.
    {"key then line break", "a\n", Code::UnexpectedToken, kValue + "newline", 1, 2, 1,
     "1:2: error: " + kValue + "newline\n  a\n   ^"},
    {"key at the end without break", "a", Code::UnexpectedToken, kValue + "end of file", 1, 2, 1,
     "1:2: error: " + kValue + "end of file\n  a\n   ^"},
    {"key in crlf text", "a 1\r\nb\r\n", Code::UnexpectedToken, kValue + "newline", 2, 2, 6,
     "2:2: error: " + kValue + "newline\n  b\n   ^"},
    {"key after lf cr", "a 1\n\rb\n", Code::UnexpectedToken, kValue + "newline", 3, 2, 6,
     "3:2: error: " + kValue + "newline\n  b\n   ^"},
    {"key in cr text", "a 1\rb\r", Code::UnexpectedToken, kValue + "newline", 2, 2, 5,
     "2:2: error: " + kValue + "newline\n  b\n   ^"},
    {"comment between key and value", "a # c\n", Code::UnexpectedToken, kValue + "comment", 1, 3, 2,
     "1:3: error: " + kValue + "comment\n  a # c\n    ^"},
    {"closing brace in a list", "l [\n a\n }\n]", Code::UnexpectedToken, kValue + "'}'", 3, 2, 8,
     "3:2: error: " + kValue + "'}'\n   }\n   ^"},
    {"closing brace first in a list", "l [\n}\n", Code::UnexpectedToken, kValue + "'}'", 2, 1, 4,
     "2:1: error: " + kValue + "'}'\n  }\n  ^"},
    // Where a key is missing.
    {"key word at top level", "key v", Code::UnexpectedToken, kKey + "'key'", 1, 1, 0,
     "1:1: error: " + kKey + "'key'\n  key v\n  ^"},
    {"stray brace at top level", "a 1\n}", Code::UnexpectedToken, kKey + "'}'", 2, 1, 4,
     "2:1: error: " + kKey + "'}'\n  }\n  ^"},
    {"bracket in a block", "a {\n ]\n}", Code::UnexpectedToken, kKey + "']'", 2, 2, 5,
     "2:2: error: " + kKey + "']'\n   ]\n   ^"},
    {"unterminated string as key", "\"abc", Code::UnexpectedToken, kKey + "error", 1, 1, 0,
     "1:1: error: " + kKey + "error\n  \"abc\n  ^"},
    {"form feed after a value", "a 1 \f", Code::UnexpectedToken, kKey + "error", 1, 5, 4,
     "1:5: error: " + kKey + "error\n  a 1 \f\n      ^"},
    {"vertical tab as value", "a \v", Code::UnexpectedToken, "\v", 1, 3, 2, "1:3: error: \v\n  a \v\n    ^"},
    // Closing brackets.
    {"open block, final break", "a {\n b 1\n", Code::UnexpectedEOF, "expected '}', got end of file", 3, 1, 9,
     "3:1: error: expected '}', got end of file\n"},
    {"open block, no final break", "a {\n b 1", Code::UnexpectedEOF, "expected '}', got end of file", 2, 5, 8,
     "2:5: error: expected '}', got end of file\n   b 1\n      ^"},
    {"open list", "l [\n a\n", Code::UnexpectedEOF, "expected ']', got end of file", 3, 1, 7,
     "3:1: error: expected ']', got end of file\n"},
    {"open empty list", "l [", Code::UnexpectedEOF, "expected ']', got end of file", 1, 4, 3,
     "1:4: error: expected ']', got end of file\n  l [\n     ^"},
    {"open table", "t [\n a b\n 1 2", Code::UnexpectedEOF, "expected ']', got end of file", 3, 5, 13,
     "3:5: error: expected ']', got end of file\n   1 2\n      ^"},
    {"open keyed table", "k [\n key a\n x 1\n", Code::UnexpectedEOF, "expected ']', got end of file", 4, 1, 16,
     "4:1: error: expected ']', got end of file\n"},
    // A '}' where a row would begin ends the rows; the closing check reports it.
    {"brace at a row start", "t [\n a b\n }\n]", Code::UnexpectedToken, "expected ']', got '}'", 3, 2, 10,
     "3:2: error: expected ']', got '}'\n   }\n   ^"},
    {"brace after a row", "t [\n a b\n 1 2 }\n]", Code::UnexpectedToken, "expected ']', got '}'", 3, 6, 14,
     "3:6: error: expected ']', got '}'\n   1 2 }\n       ^"},
    {"brace on the header line", "t [\n a b }\n]", Code::UnexpectedToken, "expected ']', got '}'", 2, 6, 9,
     "2:6: error: expected ']', got '}'\n   a b }\n       ^"},
    {"brace after a keyed header", "k [\n key a }\n]", Code::UnexpectedToken, "expected ']', got '}'", 2, 8, 11,
     "2:8: error: expected ']', got '}'\n   key a }\n         ^"},
    {"brace after a keyed row", "k [\n key a\n x 1\n }", Code::UnexpectedToken, "expected ']', got '}'", 4, 2,
     17, "4:2: error: expected ']', got '}'\n   }\n   ^"},
    // Duplicates: the whole value is parsed first.
    {"duplicate key", "a 1\nb 2\na 3", Code::DuplicateKey, "duplicate key 'a'", 3, 1, 8,
     "3:1: error: duplicate key 'a'\n  a 3\n  ^"},
    {"quoted key equals bare", "a 1\n \"a\" 2", Code::DuplicateKey, "duplicate key 'a'", 2, 2, 5,
     "2:2: error: duplicate key 'a'\n   \"a\" 2\n   ^"},
    {"duplicate in a block", "a {\n x 1\n x {\n }\n}", Code::DuplicateKey, "duplicate key 'x'", 3, 2, 10,
     "3:2: error: duplicate key 'x'\n   x {\n   ^"},
    {"duplicate block reported after it closes", "a {\n}\na {\n b 1\n}\n", Code::DuplicateKey,
     "duplicate key 'a'", 3, 1, 6, "3:1: error: duplicate key 'a'\n  a {\n  ^"},
    {"error in a duplicate block wins", "a {\n}\na {\n b {\n  c\n }\n}", Code::UnexpectedToken,
     kValue + "newline", 5, 4, 18, "5:4: error: " + kValue + "newline\n    c\n     ^"},
    {"lexical error in a duplicate value wins", "a 1\na [\n \"x\n]", Code::UnterminatedString,
     "unterminated string", 3, 2, 9, "3:2: error: unterminated string\n   \"x\n   ^"},
    {"duplicate before a later lexical error", "a 1\na 2 \"x", Code::DuplicateKey, "duplicate key 'a'", 2, 1, 4,
     "2:1: error: duplicate key 'a'\n  a 2 \"x\n  ^"},
    {"duplicate field", "t [\n a b a\n]", Code::DuplicateField, "duplicate field 'a' in table header", 2, 6, 9,
     "2:6: error: duplicate field 'a' in table header\n   a b a\n       ^"},
    {"duplicate field in a keyed header", "k [\n key a \"a\"\n]", Code::DuplicateField,
     "duplicate field 'a' in table header", 2, 8, 11,
     "2:8: error: duplicate field 'a' in table header\n   key a \"a\"\n         ^"},
    {"duplicate field after 16 names", "t [\n f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12 f13 f14 f15 f16 f1\n]",
     Code::DuplicateField, "duplicate field 'f1' in table header", 2, 57, 60,
     "2:57: error: duplicate field 'f1' in table header\n   f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12 f13 f14 f15 f16 "
     "f1\n                                                          ^"},
    {"error in a duplicate list wins", "a 1\na [\n x\n \"y\n]", Code::UnterminatedString, "unterminated string", 4, 2,
     12, "4:2: error: unterminated string\n   \"y\n   ^"},
    {"duplicate row key", "k [\n key a\n x 1\n x 2\n]", Code::DuplicateKey, "duplicate key 'x'", 4, 2, 17,
     "4:2: error: duplicate key 'x'\n   x 2\n   ^"},
    // Rows: their own tokens first, then the count, then the key.
    {"short row", "t [\n a b\n 1\n]", Code::RaggedRow, "row has 1 value(s), expected 2", 3, 2, 10,
     "3:2: error: row has 1 value(s), expected 2\n   1\n   ^"},
    {"long keyed row", "k [\n key a b\n x 1 2 3\n]", Code::RaggedRow, "row 'x' has 3 value(s), expected 2", 3, 2,
     14, "3:2: error: row 'x' has 3 value(s), expected 2\n   x 1 2 3\n   ^"},
    {"keyed row without names", "k [\n key\n x 1\n]", Code::RaggedRow, "row 'x' has 1 value(s), expected 0", 3, 2,
     10, "3:2: error: row 'x' has 1 value(s), expected 0\n   x 1\n   ^"},
    {"ragged before duplicate", "k [\n key a\n x 1\n x 1 2\n]", Code::RaggedRow,
     "row 'x' has 2 value(s), expected 1", 4, 2, 17, "4:2: error: row 'x' has 2 value(s), expected 1\n   x 1 2\n   ^"},
    {"nested block before ragged", "t [\n a b\n 1 {\n]", Code::NestedBlock,
     "nested blocks not allowed in tabular context", 3, 4, 12,
     "3:4: error: nested blocks not allowed in tabular context\n   1 {\n     ^"},
    {"nested block before ragged and duplicate", "k [\n key a\n x 1\n x 1 2 {\n]", Code::NestedBlock,
     "nested blocks not allowed in tabular context", 4, 8, 23,
     "4:8: error: nested blocks not allowed in tabular context\n   x 1 2 {\n         ^"},
    {"nested list before duplicate", "k [\n key a\n x 1\n x [\n]", Code::NestedBlock,
     "nested blocks not allowed in tabular context", 4, 4, 19,
     "4:4: error: nested blocks not allowed in tabular context\n   x [\n     ^"},
    {"error token before ragged", "t [\n a b\n \"x\n]", Code::UnterminatedString, "unterminated string", 3, 2, 10,
     "3:2: error: unterminated string\n   \"x\n   ^"},
    {"nested block in a list's first line", "l [\n a {\n]", Code::NestedBlock,
     "nested blocks not allowed in tabular context", 2, 4, 7,
     "2:4: error: nested blocks not allowed in tabular context\n   a {\n     ^"},
    // Lexical errors, reported where the parser reaches them.
    {"invalid escape", "a \"x\\qy\"", Code::InvalidEscape, "invalid escape '\\q'", 1, 3, 2,
     "1:3: error: invalid escape '\\q'\n  a \"x\\qy\"\n    ^"},
    {"escaped crlf", "a \"x\\\r\ny\"", Code::InvalidEscape, "invalid escape '\\\r'", 1, 3, 2,
     "1:3: error: invalid escape '\\\r'\n  a \"x\\\n    ^"},
    {"escaped lf", "a \"x\\\ny\"", Code::InvalidEscape, "invalid escape '\\\n'", 1, 3, 2,
     "1:3: error: invalid escape '\\\n'\n  a \"x\\\n    ^"},
    {"unterminated at a break", "a \"xy\nb 1", Code::UnterminatedString, "unterminated string", 1, 3, 2,
     "1:3: error: unterminated string\n  a \"xy\n    ^"},
    {"unterminated in a list", "l [\n a\n \"b", Code::UnterminatedString, "unterminated string", 3, 2, 8,
     "3:2: error: unterminated string\n   \"b\n   ^"},
    {"unterminated as a cell", "k [\n key a\n x \"1\n]", Code::UnterminatedString, "unterminated string", 3, 4,
     14, "3:4: error: unterminated string\n   x \"1\n     ^"},
    // The line of an opening bracket.
    {"entry after a brace", "a { b 1\n}", Code::ContentAfterBrace, "unexpected content \xE2\x80\x94 must be on new line",
     1, 5, 4, "1:5: error: unexpected content \xE2\x80\x94 must be on new line\n  a { b 1\n      ^"},
    {"word after a bracket", "a [ x\n]", Code::ContentAfterBrace, "unexpected content \xE2\x80\x94 must be on new line",
     1, 5, 4, "1:5: error: unexpected content \xE2\x80\x94 must be on new line\n  a [ x\n      ^"},
    {"bracket after a bracket", "a [[\n]\n]", Code::ContentAfterBrace,
     "unexpected content \xE2\x80\x94 must be on new line", 1, 4, 3,
     "1:4: error: unexpected content \xE2\x80\x94 must be on new line\n  a [[\n     ^"},
    {"error token after a brace", "a { \"x\n}", Code::ContentAfterBrace,
     "unexpected content \xE2\x80\x94 must be on new line", 1, 5, 4,
     "1:5: error: unexpected content \xE2\x80\x94 must be on new line\n  a { \"x\n      ^"},
    {"key word in a block", "a {\n key x\n}", Code::KeyInBlock,
     "'key' header not allowed inside block \xE2\x80\x94 use [] for tables", 2, 2, 5,
     "2:2: error: 'key' header not allowed inside block \xE2\x80\x94 use [] for tables\n   key x\n   ^"},
    // Caret lead-in.
    {"tabs before the caret", "a {\n\t\tk \"v\n}", Code::UnterminatedString, "unterminated string", 2, 5, 8,
     "2:5: error: unterminated string\n  \t\tk \"v\n  \t\t  ^"},
};

}  // namespace

TEST(ParseErrors, FirstErrorOfEachText) {
    for (const Case& c : kCases) {
        // The try sits inside the loop, so one case's ParseError ends that case and the next still
        // runs. It covers the constructor too, so it does not matter which of the two calls
        // throws.
        try {
            // An empty source name leaves the lead off, as the rendered column of the table
            // expects.
            Parser parser(c.text, "");
            parser.parseDocument();
            // Reached when the text parses without an error. The failure is not fatal, so the
            // remaining cases are still tried.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ParseError& e) {
            // The full rendered error is added here, so a mismatch shows what the parser really
            // reported.
            EXPECT_EQ(e.code, c.code) << c.name << ": " << e.what();
            EXPECT_EQ(e.message, c.message) << c.name;
            EXPECT_EQ(e.pos.line, c.line) << c.name;
            EXPECT_EQ(e.pos.column, c.column) << c.name;
            EXPECT_EQ(e.pos.offset, c.offset) << c.name;
            // The table has no column for the line start, so it is derived: offset 6 in column 2
            // gives 6 - 1 = 5. This also ties each row's offset and column to each other.
            EXPECT_EQ(e.pos.lineStart, c.offset - static_cast<std::uint64_t>(c.column - 1)) << c.name;
            EXPECT_EQ(e.rendered(), c.rendered) << c.name;
            // Compared as a C string, which would stop at a zero byte; no text in the table
            // contains one.
            EXPECT_STREQ(e.what(), c.rendered.c_str()) << c.name;
        }
    }
}

// The same table through the C interface: the record holds the code, the
// position and the rendered text, led by the source name when one is given.
TEST(ParseErrors, FirstErrorOfEachTextInTheRecord) {
    for (const Case& c : kCases) {
        // A null and an empty source name must give the same record. The cast lets the braced list
        // deduce a single element type, which a bare nullptr beside string literals would prevent.
        for (const char* sourceName : {static_cast<const char*>(nullptr), "", "conf/app.vesk"}) {
            // Labels a failure with the case and the source name. A null name adds nothing, while
            // an empty one shows as a pair of quotes, so the two can be told apart.
            const std::string where =
                std::string(c.name) + (sourceName ? std::string(", source name \"") + sourceName + "\"" : "");
            // The null test has to come before the dereference. For "conf/app.vesk" the lead is
            // "conf/app.vesk:", and the position follows it directly.
            const std::string lead = sourceName && *sourceName ? std::string(sourceName) + ":" : "";
            // A fresh zeroed record for each call, so no value from the previous source name can
            // satisfy the checks below.
            vesk_error err{};
            vesk_doc* doc = vesk_doc_parse(c.text.data(), c.text.size(), sourceName, &err);
            EXPECT_EQ(doc, nullptr) << where << ": no error";
            // Null on the expected path. If a text parses after all, the check above fails without
            // leaving the test, and the document is still released here.
            vesk_doc_free(doc);
            EXPECT_EQ(err.code, static_cast<std::int32_t>(c.code)) << where;
            EXPECT_EQ(err.line, c.line) << where;
            EXPECT_EQ(err.column, static_cast<std::uint32_t>(c.column)) << where;
            EXPECT_EQ(err.offset, c.offset) << where;
            EXPECT_EQ(err.reserved_, 0u) << where;
            // Fatal, unlike the checks around it, because the next lines read through this
            // pointer.
            ASSERT_NE(err.message, nullptr) << where;
            // Built from pointer and length, so message_len itself is checked: a wrong length
            // changes the string compared.
            EXPECT_EQ(std::string(err.message, err.message_len), lead + c.rendered) << where;
            // The terminator lies just past message_len and is not counted in it, so the message
            // can also be used as a C string.
            EXPECT_EQ(err.message[err.message_len], '\0') << where;
            // Comes after the last read of err.message, and once per pass, since each pass has its
            // own record.
            vesk_error_clear(&err);
        }
    }
}

// Guards the table itself: removing the last case of some code fails here.
TEST(ParseErrors, EveryCodeIsExercised) {
    // Indexed by the numeric value of the code, so it needs a slot for each code used in the
    // table. A further code means raising this size, the loop bound below and the list and bounds
    // in CodeNames.
    bool seen[10] = {};
    for (const Case& c : kCases) seen[static_cast<int>(c.code)] = true;
    for (int code = 0; code < 10; ++code) EXPECT_TRUE(seen[code]) << parseErrorCodeName(code);
}

TEST(ParseErrors, FileNameLeadsTheRenderedText) {
    try {
        Parser parser("a {\n", "conf/app.vesk");
        parser.parseDocument();
        FAIL() << "no error";
    } catch (const ParseError& e) {
        EXPECT_EQ(e.fileName, "conf/app.vesk");
        // Being empty, it leaves the source and caret lines out of the rendered text, which
        // therefore ends in the newline after the message.
        EXPECT_EQ(e.sourceLine, "");
        EXPECT_EQ(e.rendered(), "conf/app.vesk:2:1: error: expected '}', got end of file\n");
    }
}

TEST(ParseErrors, CodeNames) {
    // The index in this list is the numeric value of the code, so the order matters: a name moved
    // here no longer matches its number.
    const char* names[] = {"UnexpectedToken", "UnexpectedEOF", "DuplicateKey",       "DuplicateField",
                           "RaggedRow",       "InvalidEscape", "UnterminatedString", "NestedBlock",
                           "ContentAfterBrace", "KeyInBlock"};
    for (std::uint32_t code = 0; code < 10; ++code) EXPECT_EQ(parseErrorCodeName(code), names[code]);
    // The length of "UnexpectedToken" is 10 + 5 characters, with no terminator counted.
    EXPECT_EQ(parseErrorCodeName(0).size(), 15u);
    // The first number past the last code gives an empty name.
    EXPECT_TRUE(parseErrorCodeName(10).empty());
    // The largest 32-bit number would turn into -1 if converted to a signed int and then pass a
    // test for an upper bound alone.
    EXPECT_TRUE(parseErrorCodeName(0xFFFFFFFFu).empty());
}

// Builds errors directly, without a parser, to reach positions the table does not have.
TEST(ParseErrors, RenderingEdges) {
    // Column past the end of the line: the lead-in stops at the line's end.
    const ParseError past(ParseErrorCode::UnexpectedToken, SourcePos{1, 9, 0, 8}, "m", "", "ab");
    // Column 9 asks for a lead-in of 8, but "ab" has 2 characters, so the caret follows two spaces
    // of indent and two of lead-in.
    EXPECT_EQ(past.rendered(), "1:9: error: m\n  ab\n    ^");
    const ParseError first(ParseErrorCode::UnexpectedToken, SourcePos{1, 1, 0, 0}, "m", "f", "ab");
    // Column 1 has no lead-in, so the caret stands right after the indent, under the first
    // character.
    EXPECT_EQ(first.rendered(), "f:1:1: error: m\n  ab\n  ^");
    // The second argument is the offset where the line starts. The line ends before the CR, so
    // neither character of the break gets into the rendered text.
    EXPECT_EQ(sourceLineAt("x\r\ny", 0), "x");
    // The last line has no break and runs to the end of the text.
    EXPECT_EQ(sourceLineAt("x\r\ny", 3), "y");
    // A start equal to the size of the text is valid and gives an empty line, as for an error
    // after the final break.
    EXPECT_EQ(sourceLineAt("x\n", 2), "");
}
