// The reader's notes on what the canonical form does not keep as it was: a
// leading byte-order mark, and comments dropped, moved or read as cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/parse_error.h"
#include "text/store_reader.h"

using namespace vesk;

namespace {

using Kind = CommentNoteKind;

// The text goes to readCommentNotes as it stands, and notes is the full list expected back, in
// order, with lines counted from 1.
struct Case {
    const char* name;
    std::string text;
    std::vector<CommentNote> notes;
};

// "line:kind " for each note, so that a failure shows both lists.
std::string describe(const std::vector<CommentNote>& notes) {
    std::string out;
    for (const CommentNote& n : notes) out += std::to_string(n.line) + ":" + std::to_string(int(n.kind)) + " ";
    return out;
}

const Case kCases[] = {
    {"kept comments", "# a\n#\n# b\nx 1\nl [\n # c\n y\n]\nt [\n # h\n a b\n # r\n 1 2\n]\n", {}},
    {"byte-order mark", "\xEF\xBB\xBFx 1 # t\ny 2\n", {{1, Kind::ByteOrderMark}, {1, Kind::MovesAboveNext}}},
    {"opening bracket lines", "a { # c\n}\nb [ # d\n x\n]\n", {{1, Kind::OnBracketLine}, {3, Kind::OnBracketLine}}},
    {"table lines", "t [\n a b # h\n 1 2 # r\n]\nk [\n key a b\n x 1 # r\n]\n",
     {{2, Kind::ReadAsCell}, {3, Kind::ReadAsCell}, {7, Kind::ReadAsCell}}},
    {"one item and a comment make a header", "l [\n a # c\n]\n", {{2, Kind::ReadAsCell}}},
    {"keyed header line moves to the first row", "k [\n key a # c\n x 1\n]\n", {{2, Kind::MovesAboveNext}}},
    {"empty first lines", "#\n# \n# a\nx 1\n", {{1, Kind::EmptyFirstLine}, {2, Kind::EmptyFirstLine}}},
    {"end of a line", "x 1 # t\ny 2\n", {{1, Kind::MovesAboveNext}}},
    {"end of the last line", "x 1 # t\n", {{1, Kind::AfterLastEntry}}},
    {"empty comment at the end of a line", "x 1 #\ny 2\n", {{1, Kind::EmptyFirstLine}}},
    {"before a closing brace", "a {\n x 1\n # c\n}\ny 2\n", {{3, Kind::MovesBelowClose}}},
    {"before a table's closing bracket", "t [\n a b\n 1 2\n # c\n]\ny 2\n", {{4, Kind::MovesBelowClose}}},
    {"before the last closing brace", "a {\n x 1\n # c\n}\n", {{3, Kind::AfterLastEntry}}},
    {"in an empty list", "l [\n # c\n]\ny 2\n", {{2, Kind::InEmptyList}}},
    {"after the last entry", "x 1\n# c\n#\n", {{2, Kind::AfterLastEntry}, {3, Kind::AfterLastEntry}}},
    {"line breaks as the reader counts them", "x 1\r\n\r# c\n\n\ry 2 # t\r\nz 3", {{6, Kind::MovesAboveNext}}},
    // Where a scan of the text without the grammar judged wrongly.
    {"list led by a container is no table", "l [\n {\n }\n a b # c\n]\ny 2\n", {{4, Kind::MovesAboveNext}}},
    {"entry on the line of a closing brace", "a {\n # c\n} b 2\n", {{2, Kind::MovesBelowClose}}},
    {"item after a closing brace in a list", "l [\n {\n } # c\n {\n }\n]\n", {{3, Kind::MovesAboveNext}}},
    {"empty line kept after a comment", "k [\n key a # h\n #\n x 1\n]\n", {{2, Kind::MovesAboveNext}}},
    {"empty comment in a list's block", "l [\n {\n #\n }\n]\n", {{3, Kind::EmptyFirstLine}}},
};

// Runs the whole table in one test. A mismatch does not stop the loop, and the case's name is
// printed with it.
TEST(CommentNotes, SayWhatBecomesOfEachComment) {
    for (const Case& c : kCases) {
        // Comparing the joined strings checks number, order, line and kind of the notes together,
        // so an extra or a swapped note fails as well.
        EXPECT_EQ(describe(readCommentNotes(c.text)), describe(c.notes)) << c.name;
    }
}

// A text that does not parse must throw and give no partial list, even though its comment comes
// before the error.
TEST(CommentNotes, ThrowTheFirstParseError) {
    try {
        readCommentNotes("a {\n # c\n");
        FAIL() << "no error";
    } catch (const ParseError& e) {
        EXPECT_EQ(e.code, ParseErrorCode::UnexpectedEOF);
        EXPECT_EQ(e.pos.line, 3u);
    }
}

}  // namespace
