// The reader's source map: where each node and comment line lies, checked
// against the document the same text parses to, and on hand-written
// layouts span by span.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/read_file.h"
#include "text/store_reader.h"
#include "vesk.h"

using namespace vesk;

namespace {

// Lets unique_ptr free the document on every way out of a test, including an early return from a
// failed ASSERT. A null pointer never reaches it.
struct DocFree {
    void operator()(vesk_doc* d) const noexcept { vesk_doc_free(d); }
};
using Doc = std::unique_ptr<vesk_doc, DocFree>;

// The result borrows the bytes and keeps nothing alive, so it must not outlive the document it
// came from.
std::string_view view(vesk_str s) { return {s.ptr, static_cast<std::size_t>(s.len)}; }

// A failed parse gives a null Doc, which callers test before use.
Doc parse(std::string_view text) { return Doc(vesk_doc_parse(text.data(), text.size(), nullptr, nullptr)); }

// The text of comment lines joined as the reader joins them: without the
// '#' and one space after it, by line feeds, an empty first line left out.
std::string joined(const SourceMap& map, const std::vector<std::size_t>& lines) {
    std::string out;
    for (std::size_t i : lines) {
        const CommentLine& c = map.comments()[i];
        // c.begin is the '#' itself and c.end is one past the line's last character. Only one
        // space is dropped: "#  x" becomes " x".
        std::string_view t = map.text().substr(c.begin + 1, c.end - c.begin - 1);
        if (!t.empty() && t[0] == ' ') t.remove_prefix(1);
        // Tests the text so far, not the line number, so empty lines at the start add no line
        // feed. An empty line further on does: "# a", "#", "# b" give "a", an empty line and "b".
        if (!out.empty()) out += '\n';
        out += t;
    }
    return out;
}

// Every node of the document read from `text` is in the map where its
// parts are: a bare string's token is its text, a bare key its key, a
// container's span runs bracket to bracket, a row's cells are as many as
// its columns, and the comment lines bound to a node make its comment.
// Walks with a stack: no recursion per level.
void expectMapMatches(std::string_view text, const std::string& name) {
    const Doc doc = parse(text);
    ASSERT_TRUE(doc) << name;
    // The text is read twice, once into the document and once into the map. The walk uses node
    // handles from the document to look things up in the map, so both readings must number their
    // nodes alike.
    const SourceMap map = readSourceMap(text);
    const vesk_doc* d = doc.get();
    std::vector<vesk_node> stack{vesk_doc_root(d)};
    // A quoted token holds its quotes and escapes as written, so it differs from the value the
    // document stores. Only bare tokens can be compared directly.
    auto bare = [](std::string_view token) { return !token.empty() && token[0] != '"'; };
    while (!stack.empty()) {
        const vesk_node h = stack.back();
        stack.pop_back();
        // ASSERT returns from this helper only, so a failure ends the walk of this text and the
        // caller goes on to its next one.
        ASSERT_TRUE(map.has(h)) << name << " node " << h;
        const Span value = map.value(h);
        const std::string_view token = text.substr(value.begin, value.size());
        const vesk_kind kind = vesk_node_kind(d, h);
        EXPECT_EQ(joined(map, map.commentsOf(h)), view(vesk_node_comment_get(d, h))) << name << " node " << h;
        switch (kind) {
            case VESK_KIND_STRING:
                if (bare(token)) {
                    EXPECT_EQ(token, view(vesk_string_get(d, h))) << name;
                }
                break;
            case VESK_KIND_BLOCK:
                // The root block is the whole text and has no braces around it.
                if (h != vesk_doc_root(d)) {
                    EXPECT_EQ(token.front(), '{') << name;
                    EXPECT_EQ(token.back(), '}') << name;
                }
                for (uint64_t i = 0; i < vesk_map_len(d, h); ++i) {
                    const vesk_node child = vesk_map_value_at(d, h, i);
                    const Span key = map.key(child);
                    const std::string_view k = text.substr(key.begin, key.size());
                    if (bare(k)) {
                        EXPECT_EQ(k, view(vesk_map_key_at(d, h, i))) << name;
                    }
                    // Equal ends are allowed because a key may touch its value with no blank
                    // between them.
                    EXPECT_LE(key.end, map.value(child).begin) << name;
                    stack.push_back(child);
                }
                break;
            case VESK_KIND_ARRAY:
                EXPECT_EQ(token.front(), '[') << name;
                EXPECT_EQ(token.back(), ']') << name;
                for (uint64_t i = 0; i < vesk_array_len(d, h); ++i) stack.push_back(vesk_array_get(d, h, i));
                break;
            case VESK_KIND_TABLE:
            case VESK_KIND_KEYED_TABLE: {
                const bool keyed = kind == VESK_KIND_KEYED_TABLE;
                EXPECT_EQ(token.front(), '[') << name;
                EXPECT_EQ(token.back(), ']') << name;
                // Passing true asks for the comment lines bound to the header, which are kept
                // apart from those of the table itself.
                EXPECT_EQ(joined(map, map.commentsOf(h, true)), view(vesk_node_header_comment_get(d, h))) << name;
                const uint64_t rows = keyed ? vesk_keyed_table_row_count(d, h) : vesk_table_row_count(d, h);
                for (uint64_t r = 0; r < rows; ++r) {
                    const vesk_node row = keyed ? vesk_keyed_table_row_at(d, h, r) : vesk_table_row_at(d, h, r);
                    const std::vector<Span> cells = map.cells(row);
                    // The key cell of a keyed row is not a column: "x 1 2" under "key a b" has
                    // three cells and two columns. This is an ASSERT because cells[0] is read
                    // next.
                    ASSERT_EQ(cells.size(), vesk_row_col_count(d, row) + (keyed ? 1 : 0)) << name;
                    if (keyed) {
                        EXPECT_EQ(map.key(row), cells[0]) << name;
                    }
                    // Rows are not pushed on the stack, so their comments and cells are checked
                    // here.
                    EXPECT_EQ(joined(map, map.commentsOf(row)), view(vesk_row_comment_get(d, row))) << name;
                }
                break;
            }
            default: break;
        }
    }
    // Every comment line is accounted for: bound to a node, a cell, or
    // dropped for a reason.
    for (const CommentLine& c : map.comments()) {
        EXPECT_EQ(text[c.begin], '#') << name;
        // A dropped line may still name a node, as the one on a bracket line does, so nothing is
        // asked of its node here.
        if (c.fate != CommentFate::Dropped) {
            EXPECT_NE(c.node, 0u) << name;
        }
    }
}


// The exact spans are spelled out in GivesEntriesKeysValuesAndLines, so a change to this text,
// even to its blanks, must be matched there. Only the port line ends in CR LF.
const char kLayout[] =
    "# banner\n"
    "\n"
    "# name\n"
    "name   \"order service\"  # trailing\n"
    "port 8080\r\n"
    "up { # on the bracket\n"
    "\tprimary db1\n"
    "\t# left inside\n"
    "}\n"
    "list [\n"
    "  # first\n"
    "  a\n"
    "  \"b c\" { }\n"
    "]\n"
    "t [\n"
    "  # header comment\n"
    "  name   role\n"
    "  # row comment\n"
    "  Ann    owner\n"
    "  Bo     # read as a cell\n"
    "]\n";

TEST(SourceMap, MatchesTheDocumentOnHandWrittenLayouts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"layout", kLayout},
        {"only comments", "# a\n\n# b\n"},
        {"two entries on a line", "a 1 b 2\nc {\n d 3 } e [\n x ] f g\n"},
        {"one item list", "l [\n x\n]\n"},
        {"keyed table", "k [\n key a b # h\n # r\n x 1 2\n \"y z\" 3 4 ]\n"},
        {"comments everywhere", "# 1\na [ # 2\n # 3\n {\n  # 4\n  x y\n  # 5\n }\n # 6\n]\n# 7\nb c\n"},
        {"table with a comment cell", "t [\n a b # h\n 1 2 # r\n]\n"},
        {"escapes and CR", "\"k\\\"\" \"v\\n\"\r\rz [\r 1 2\r 3 4\r]\r"},
        {"byte-order mark", "\xEF\xBB\xBFk v\n"},
    };
    for (const auto& [name, text] : cases) expectMapMatches(text, name);
}

TEST(SourceMap, MatchesTheDocumentOnTheFuzzCorpus) {
    int read = 0;
    for (const auto& file : std::filesystem::directory_iterator(VESK_PARSE_CORPUS)) {
        const std::string text = test::readFile(file.path().string());
        // Corpus files that do not parse have no document to compare with and are skipped.
        if (!parse(text)) continue;
        expectMapMatches(text, file.path().filename().string());
        ++read;
    }
    // Without this the test would pass when the directory is empty or when no file in it parses.
    EXPECT_GT(read, 20);
}

TEST(SourceMap, GivesEntriesKeysValuesAndLines) {
    // Spans are offsets into this string, so it must stay unchanged while they are used.
    const std::string text = kLayout;
    const SourceMap map = readSourceMap(text);
    const Doc doc = parse(text);
    ASSERT_TRUE(doc);
    const vesk_doc* d = doc.get();
    const vesk_node root = vesk_doc_root(d);
    auto at = [&](Span s) { return std::string(text.substr(s.begin, s.size())); };
    auto child = [&](vesk_node block, const char* key) { return vesk_map_get(d, block, key, std::strlen(key)); };

    const vesk_node name = child(root, "name");
    EXPECT_EQ(at(map.key(name)), "name");
    EXPECT_EQ(at(map.value(name)), "\"order service\"");
    // The banner, apart from the entry by a blank line, is bound to it as
    // the format says, and so starts its entry.
    EXPECT_EQ(at(map.entry(name)), "# banner\n\n# name\nname   \"order service\"");
    EXPECT_EQ(map.indentAt(map.value(name).begin), "");

    const vesk_node port = child(root, "port");
    // The trailing comment of the line before moves to it: not its line.
    EXPECT_EQ(at(map.entry(port)), "port 8080");
    // Line breaks are found per position: this line has CR LF although the lines around it end in
    // a line feed.
    EXPECT_EQ(map.lineBreakAt(map.value(port).begin), "\r\n");

    const vesk_node up = child(root, "up");
    // A container's span keeps everything between its brackets as written, comments and
    // indentation included.
    EXPECT_EQ(at(map.value(up)), "{ # on the bracket\n\tprimary db1\n\t# left inside\n}");
    const vesk_node primary = child(up, "primary");
    EXPECT_EQ(map.indentAt(map.key(primary).begin), "\t");
    EXPECT_EQ(at(map.lineAt(map.value(primary).begin)), "\tprimary db1");
    const auto& comments = map.comments();
    // Only "# on the bracket" in the layout follows an opening bracket on its line, so the first
    // match is the one wanted.
    const auto onBracket = std::find_if(comments.begin(), comments.end(),
                                        [](const CommentLine& c) { return c.note == CommentNoteKind::OnBracketLine; });
    ASSERT_NE(onBracket, comments.end());
    EXPECT_EQ(onBracket->node, up);
    // The line is bound to the block and yet dropped: the map knows where it lies, but the text is
    // not part of the block's comment.
    EXPECT_EQ(onBracket->fate, CommentFate::Dropped);

    const vesk_node list = child(root, "list");
    // "left inside" was carried past the block's brace to the list.
    const auto carried = map.commentsOf(list);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_TRUE(comments[carried[0]].carried);
    // The carried comment lies inside the braces of "up", so the entry starts at the key "list"
    // and does not reach back to it.
    EXPECT_EQ(at(map.entry(list)), at(map.value(list)).insert(0, "list "));
    // An entry starts at its first comment's '#', without the indentation before it, but keeps the
    // indentation of the lines that follow.
    EXPECT_EQ(at(map.entry(vesk_array_get(d, list, 0))), "# first\n  a");
    EXPECT_EQ(at(map.value(vesk_array_get(d, list, 1))), "\"b c\"");
    EXPECT_EQ(at(map.value(vesk_array_get(d, list, 2))), "{ }");

    const vesk_node t = child(root, "t");
    EXPECT_EQ(at(map.header(t)), "name   role");
    EXPECT_EQ(joined(map, map.commentsOf(t, true)), "header comment");
    const vesk_node ann = vesk_table_row_at(d, t, 0);
    EXPECT_EQ(at(map.entry(ann)), "# row comment\n  Ann    owner");
    const std::vector<Span> cells = map.cells(vesk_table_row_at(d, t, 1));
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(at(cells[0]), "Bo");
    // In the place of a row's last cell a '#' starts no comment: the rest of the line, blanks
    // included, is the cell.
    EXPECT_EQ(at(cells[1]), "# read as a cell");
    // The table ends on the last line, so the next line starts at the end of the text.
    EXPECT_EQ(map.nextLine(map.value(t).end), text.size());
}

TEST(SourceMap, KeyedRowsHaveTheirKeyCell) {
    const std::string text = "k [\n  key   a  b\n  x     1  2\n  \"y\"   3  4\n]\n";
    const SourceMap map = readSourceMap(text);
    const Doc doc = parse(text);
    const vesk_node k = vesk_map_value_at(doc.get(), vesk_doc_root(doc.get()), 0);
    auto at = [&](Span s) { return text.substr(s.begin, s.size()); };
    EXPECT_EQ(at(map.header(k)), "key   a  b");
    // The table node has cells too, those of its header: "key", "a" and "b".
    EXPECT_EQ(map.cells(k).size(), 3u);
    const vesk_node y = vesk_keyed_table_row_at(doc.get(), k, 1);
    EXPECT_EQ(at(map.key(y)), "\"y\"");
    // The value of a keyed row is only the cells after the key, from the first to the last with
    // the blanks between, while its entry starts at the key.
    EXPECT_EQ(at(map.value(y)), "3  4");
    EXPECT_EQ(at(map.entry(y)), "\"y\"   3  4");
}

TEST(TokenLexer, SplitsAsTheReaderDoes) {
    const std::string text = "a\"b\\\"c\" # x\n\r\n  {\x0b]";
    TokenLexer lexer(text);
    std::vector<std::string> tokens;
    for (std::uint64_t p = 0;;) {
        const Span t = lexer.tokenAt(p);
        // A token that begins at the end of the text marks the end. Until then each token must be
        // non-empty, or p would not move on.
        if (t.begin == text.size()) break;
        tokens.push_back(text.substr(t.begin, t.size()));
        p = t.end;
    }
    // Blanks within a line are skipped, but a line break takes the breaks and indentation after it
    // into one token. A vertical tab is no blank here and comes out as a token.
    const std::vector<std::string> expected = {"a", "\"b\\\"c\"", "# x", "\n\r\n  ", "{", "\x0b", "]"};
    EXPECT_EQ(tokens, expected);
}

// A broken string still gives a token, which runs up to the fault. A bad escape is included: in
// the first case the token covers offsets 2 to 6, through the 'q'. A line break is left out, even
// after a backslash, so the token stays on its line.
TEST(TokenLexer, EndsABrokenStringWhereTheReaderStops) {
    struct Case {
        const char* name;
        std::string text;
        std::string token;
    };
    const Case cases[] = {
        {"bad escape", "  \"ab\\q cd\" x", "\"ab\\q"},
        {"escaped line break stays on its line", "\"x\\\ny\"", "\"x\\"},
        {"escaped CR LF", "\"x\\\r\ny\"", "\"x\\"},
        {"cut by a line break", "\"abc\r\nd", "\"abc"},
        {"cut by the end", "\"abc\\", "\"abc\\"},
    };
    for (const Case& c : cases) {
        TokenLexer lexer(c.text);
        const Span t = lexer.tokenAt(0);
        EXPECT_EQ(c.text.substr(t.begin, t.size()), c.token) << c.name;
    }
}

}  // namespace

namespace {

TEST(SourceMap, TellsATextsLineBreakAndIndentation) {
    struct Case {
        const char* name;
        std::string text, lineBreak, indent;
    };
    // CR LF must come back as one break, not as a lone CR. In the blank lines case the lines of
    // two spaces and of a tab hold nothing else, so the indentation is taken from "b 1". A text of
    // one line gives empty results for both.
    const Case cases[] = {
        {"one line", "a 1", "", ""},
        {"CR LF", "a {\r\n    b 1\r\n}\r\n", "\r\n", "    "},
        {"lone CR", "a {\r\tb 1\r}", "\r", "\t"},
        {"blank lines are no indentation", "a {\n  \n\t\n  b 1\n}\n", "\n", "  "},
        {"spaces then a tab", "a {\n  \tb 1\n}\n", "\n", "  \t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstLineBreak(c.text), c.lineBreak) << c.name;
        EXPECT_EQ(firstIndent(c.text), c.indent) << c.name;
    }
}

}  // namespace
