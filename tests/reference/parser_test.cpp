// The reference parser and the library's reader on well-formed texts:
// grammar, value kinds and comment attachment, checked through a compact
// description of the parsed tree.
#include <gtest/gtest.h>

#include <string>

#include "support/describe.h"
#include "reference/conversions.h"
#include "reference/parser.h"
#include "text/store_reader.h"

using namespace vesk;

namespace {

// One text and the description its parsed tree must have. In `tree`, braces are blocks, square
// brackets lists, and `#(...)` after a value is its comment, with '|' for a line feed. A table
// shows its column names in `<>` and each row in round brackets; a keyed table puts the row's key
// before it.
struct Case {
    const char* name;
    // Ends at the first NUL, so a text containing one cannot be a case here; BytesPassThrough
    // covers that.
    const char* text;
    const char* tree;
};

// Structure, with hardly a comment in the texts. Line breaks matter after an opening bracket and
// between rows, but not between entries or before a closing bracket. In "key a key 5" the second
// `key` ends the header and is itself a row's key, which gives key:(a=5). The names in `<>` are
// sorted, so the header "name age" shows as `<age name>`, while the cells of a row keep the
// header's order.
const Case kGrammar[] = {
    {"empty text", "", "{}"},
    {"only trivia", "\n  \n# c\n\n\t\n", "{}"},
    {"two entries on a line", "a 1 b 2", "{a=str(1) b=str(2)}"},
    {"quoted key and value", "\"a b\" \"c d\"\n", "{a b=str(c d)}"},
    {"escapes decoded", "\"q\\\"k\" \"x\\ty\"", "{q\"k=str(x\ty)}"},
    {"keys are case sensitive", "a 1\nA 2", "{a=str(1) A=str(2)}"},
    {"word key as value", "a key", "{a=str(key)}"},
    {"quoted key is a key", "\"key\" v", "{key=str(v)}"},
    {"empty quoted key and value", "\"\" \"\"", "{=str()}"},
    {"crlf lines", "a {\r\n b 1\r\n}\r\nc 2\r\n", "{a={b=str(1)} c=str(2)}"},
    {"block", "a {\n  b 1\n  c {\n    d 2\n  }\n}", "{a={b=str(1) c={d=str(2)}}}"},
    {"same key in two blocks", "a {\n x 1\n}\nb {\n x 2\n}", "{a={x=str(1)} b={x=str(2)}}"},
    {"empty block on one line", "a {}\nb []", "{a={} b=[]}"},
    {"empty block over lines", "a {\n}\nb [\n\n]", "{a={} b=[]}"},
    {"blank between brackets", "a { }\nb [ ]", "{a={} b=[]}"},
    {"closers share lines", "a {\n b 1 } c 2\nd [\n x ] e 3", "{a={b=str(1)} c=str(2) d=[str(x)] e=str(3)}"},
    {"entry after block close", "a {\n b {\n }} c 1", "{a={b={}} c=str(1)}"},
    {"list of words", "l [\n a\n b c\n key\n]", "{l=[str(a) str(b) str(c) str(key)]}"},
    {"list word then blocks", "l [\n w\n {\n  x 1\n }\n {\n }\n]", "{l=[str(w) {x=str(1)} {}]}"},
    {"list starting with brackets", "l [\n{\n} [\n]\n]", "{l=[{} []]}"},
    {"list of lists", "l [\n [\n  a\n ]\n [\n ]\n]", "{l=[[str(a)] []]}"},
    {"list holding a table", "l [\n [\n  a b\n  1 2\n ]\n]", "{l=[table<a b>[(a=1 b=2)]]}"},
    {"table", "t [\n name age\n bob 3\n amy 4\n]", "{t=table<age name>[(name=bob age=3) (name=amy age=4)]}"},
    {"table without rows", "t [\n a b\n]", "{t=table<a b>[]}"},
    {"table names quoted or key", "t [\n \"x y\" key\n 1 2\n]", "{t=table<key x y>[(x y=1 key=2)]}"},
    {"table closes on row line", "t [\n a b\n 1 2 ] z 3", "{t=table<a b>[(a=1 b=2)] z=str(3)}"},
    {"table blank lines between rows", "t [\n a b\n\n 1 2\n \n 3 4\n]", "{t=table<a b>[(a=1 b=2) (a=3 b=4)]}"},
    {"table word key in a row", "t [\n a b\n key 1\n]", "{t=table<a b>[(a=key b=1)]}"},
    {"keyed table", "k [\n key a b\n x 1 2\n y 3 4\n]", "{k=keyed[x:(a=1 b=2) y:(a=3 b=4)]}"},
    {"keyed table without names", "k [\n key\n x\n y\n]", "{k=keyed[x:() y:()]}"},
    {"keyed table without rows", "k [\n key a\n]", "{k=keyed[]}"},
    {"keyed row under the key word", "k [\n key a\n key 1\n]", "{k=keyed[key:(a=1)]}"},
    {"keyed quoted names", "k [\n key \"a b\" c\n x 1 2\n]", "{k=keyed[x:(a b=1 c=2)]}"},
    {"keyed header ends at key word", "k [\n key a key 5\n x 1\n]", "{k=keyed[key:(a=5) x:(a=1)]}"},
    {"keyed closes on row line", "k [\n key a\n x 1 ]", "{k=keyed[x:(a=1)]}"},
};

// Who gets a comment. It waits for the next value, even past closing brackets: "# inner" before
// '}' and "# c" after it both reach d as `inner|c`. It is dropped on the line of an opening
// bracket, in an otherwise empty list and at the end of the document. On a header or row line of a
// table it is one more cell, but on the header line of a keyed table it goes to the first row. One
// space after '#' is removed, further ones are kept.
const Case kComments[] = {
    {"lines before an entry", "# one\n# two\na 1", "{a=str(1)#(one|two)}"},
    {"two spaces keep one", "#  one\na 1", "{a=str(1)#( one)}"},
    {"empty first line adds nothing", "#\n# t\na 1", "{a=str(1)#(t)}"},
    {"empty middle line", "# a\n#\n# b\nk v", "{k=str(v)#(a||b)}"},
    {"end of line goes to the next value", "a 1 # c\n# d\nb 2", "{a=str(1) b=str(2)#(c|d)}"},
    {"end of document dropped", "a 1\n# end", "{a=str(1)}"},
    {"on the brace line dropped", "a { # x\n b 1\n}", "{a={b=str(1)}}"},
    {"on the bracket line dropped", "a [ # x\n b\n]", "{a=[str(b)]}"},
    {"on a one-line empty block dropped", "a { # x\n}\nb 1", "{a={} b=str(1)}"},
    {"container gets the lines before its key", "# blk\na {\n # first\n b 1\n}", "{a={b=str(1)#(first)}#(blk)}"},
    {"before a closing brace carried past it", "a {\n b 1\n # inner\n}\n# c\nd 2", "{a={b=str(1)} d=str(2)#(inner|c)}"},
    {"before a closing brace at the end dropped", "a {\n b 1\n # inner\n}", "{a={b=str(1)}}"},
    {"list items", "l [\n # c1\n a\n # c2\n b # c3\n c\n]", "{l=[str(a)#(c1) str(b)#(c2) str(c)#(c3)]}"},
    {"list block items", "l [\n # c1\n {\n }\n]", "{l=[{}#(c1)]}"},
    {"before an empty first line dropped", "l [\n # c\n]\nz 1", "{l=[] z=str(1)}"},
    {"after last list item carried", "l [\n a\n # after\n]\nz 1", "{l=[str(a)] z=str(1)#(after)}"},
    {"one word then comment is a table header", "t [\n a # c\n]", "{t=table<a c>[]}"},
    {"table header comment", "t [\n # hc\n a b\n # r1\n 1 2\n # r2\n 3 4\n]",
     "{t=table#(hc)<a b>[(a=1 b=2)#(r1) (a=3 b=4)#(r2)]}"},
    {"table row comment is a cell", "t [\n a b\n 1 # c\n]", "{t=table<a b>[(a=1 b=c)]}"},
    {"table header comment is a field", "t [\n a # b\n 1 2\n]", "{t=table<a b>[(a=1 b=2)]}"},
    {"after last row carried past the table", "t [\n a b\n 1 2\n # after\n]\nz 1",
     "{t=table<a b>[(a=1 b=2)] z=str(1)#(after)}"},
    {"keyed header comment", "k [\n # hc\n key a\n x 1\n]", "{k=keyed#(hc)[x:(a=1)]}"},
    {"keyed header line comment to first row", "k [\n key a # first\n # more\n x 1\n # second\n y 2\n]",
     "{k=keyed[x:(a=1)#(first|more) y:(a=2)#(second)]}"},
    {"keyed row comment is a cell", "k [\n key a b\n x 1 # c\n]", "{k=keyed[x:(a=1 b=c)]}"},
    {"table value comment", "# t\nt [\n a b\n]", "{t=table<a b>[]#(t)}"},
};

// Runs the half-open range [begin, end), each text through both the reference parser and the
// library's reader.
void checkCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        // Inside the loop, so a text that fails to parse costs its own case and the rest still
        // run.
        try {
            Parser parser(c->text, "");
            const Block parsed = parser.parseDocument();
            // The reference tree is checked against the written expectation first; the reader is
            // then measured against that tree.
            EXPECT_EQ(test::describe(parsed), c->tree) << c->name;
            // The reader builds the store that importing the parsed tree
            // builds (which gives a table without rows no columns).
            NodeStore read;
            NodeStore imported;
            readDocument(c->text, "", read);
            importDocument(imported, parsed);
            // Both sides go through a store and back, so whatever a store does not keep is missing
            // from both. Comparing with `c->tree` would fail for "t [\n a b\n]", whose expected
            // text names the columns.
            EXPECT_EQ(test::describe(exportDocument(read)), test::describe(exportDocument(imported)))
                << c->name << " (reader)";
        } catch (const ParseError& e) {
            // Turns the exception into a failure that names the case, as one test covers the whole
            // array.
            ADD_FAILURE() << c->name << ": " << e.what();
        }
    }
}

}  // namespace

TEST(Parser, Grammar) { checkCases(std::begin(kGrammar), std::end(kGrammar)); }

TEST(Parser, CommentAttachment) { checkCases(std::begin(kComments), std::end(kComments)); }

// Checks the kinds themselves rather than their description, with containers that are as empty as
// their form allows.
TEST(Parser, ValueKinds) {
    // The two names under t make it a table even without rows, and the lone word `key` makes k a
    // keyed table; l has no first line and stays a list.
    Parser parser("s x\nb {\n}\nl [\n]\nt [\n a b\n]\nk [\n key\n]\n", "");
    const Block root = parser.parseDocument();
    EXPECT_EQ(root.at("s")->kind(), VeskValue::String);
    EXPECT_EQ(root.at("b")->kind(), VeskValue::BlockKind);
    EXPECT_EQ(root.at("l")->kind(), VeskValue::ArrayKind);
    EXPECT_EQ(root.at("t")->kind(), VeskValue::TableKind);
    EXPECT_EQ(root.at("k")->kind(), VeskValue::KeyedTableKind);
    // The parser leaves a list's header comment empty: a comment before the first item belongs to
    // that item.
    EXPECT_TRUE(root.at("l")->asArray().headerComment.empty());
}

// Bytes outside ASCII in a bare key, and a NUL and an invalid UTF-8 byte in a quoted value, must
// come out unchanged.
TEST(Parser, BytesPassThrough) {
    // The length is given because a plain literal would stop at the NUL: k and two bytes, a space,
    // the quote, v, NUL, 0xFF, the quote and the line feed make 10.
    const std::string text("k\xC3\xA9 \"v\0\xFF\"\n", 10);
    Parser parser(text, "");
    const Block root = parser.parseDocument();
    // The expected value needs its length too: v, NUL and 0xFF are 3 bytes.
    EXPECT_EQ(root.at("k\xC3\xA9")->asString(), std::string("v\0\xFF", 3));
}
