// The writer, on core values built in code: layout, quoting, comments; the
// reference writer and the library's, which must agree byte for byte.
#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/value_builders.h"
#include "reference/conversions.h"
#include "reference/serializer.h"
#include "text/store_writer.h"

using namespace vesk;
using namespace vesk::test;

namespace {

// The reference writer's text; at depth 0 the library's writer, on the same
// document in a node store, must give the same bytes or fail the same way.
std::string entriesOf(const Block& b, std::string_view indent = "\t", std::int32_t depth = 0) {
    std::string text = Serializer::serializeEntries(b, depth, indent);
    // writeDocument is given no depth, so only a call at depth 0 has a counterpart to compare
    // with. A mismatch is recorded without leaving the function, so the caller's own expectation
    // on the returned text still runs.
    if (depth == 0) {
        NodeStore store;
        importDocument(store, b);
        EXPECT_EQ(writeDocument(store, indent).view(), text);
    }
    return text;
}

VeskValue emptyBlock() { return VeskValue(Block{}); }

// Builds an array of uncommented strings. The header comment belongs to the array itself, so the
// writer puts it inside the brackets above the first item, not above the entry that holds the
// array.
VeskValue arrayOf(std::vector<std::string> items, std::string headerComment = {}) {
    Array a;
    for (auto& s : items) a.append(str(std::move(s)));
    a.headerComment = std::move(headerComment);
    return VeskValue(std::move(a));
}

// Lines as the reader splits them: at LF, at CR and at CR LF.
std::vector<std::string> readerLines(std::string_view text) {
    // Line ends are dropped, and an empty line stays as an empty string: "a\n\rb" gives "a", ""
    // and "b".
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(cur);
            cur.clear();
            // Steps over the LF of a CR LF pair. Without this, "a\r\nb" would give an extra empty
            // line between "a" and "b".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += text[i];
        }
    }
    // Keeps a last line that has no line end. Text that ends in a break adds nothing here, so
    // "a\n" is one line, not two.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// Runs the callable and gives back the message of the std::out_of_range it throws. The placeholder
// returned when nothing is thrown equals no real message, so the comparison fails and shows the
// cause. Exceptions of other types pass through.
template <class F>
std::string outOfRangeMessage(F&& f) {
    try {
        f();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "<no out_of_range>";
}

}  // namespace

// Puts each kind of value into one document. The blank lines come from the containers: one stands
// before each of them, even the empty array, while the string entry "after" follows directly.
TEST(Serializer, ExampleDocument) {
    Block root;
    put(root, "title", str("Notes"));
    // As a value, the word key has to be quoted, because bare it opens the header of a keyed
    // table.
    put(root, "mode", str("key"));
    Block point;
    put(point, "x", str("1"));
    put(point, "y", str("2"));
    put(root, "point", VeskValue(std::move(point)));
    Array tags;
    tags.append(str("x", "first"));
    tags.append(str("y z"));
    put(root, "tags", VeskValue(std::move(tags)));
    // The constructor sorts the fields to age, name, yet the expected header is "name age": the
    // writer takes the column order from the first row.
    Table staff({"name", "age"});
    staff.headerComment = "people";
    staff.append(row({{"name", "Bob"}, {"age", "30"}}));
    staff.append(row({{"name", "Al B"}, {"age", "41"}}));
    put(root, "staff", VeskValue(std::move(staff)));
    KeyedTable users;
    // The row key is stored outside the row's values. The writer puts it in as the first cell,
    // under the bare header word key.
    users.rows["u1"] = row({{"name", "Ann"}});
    users.rows["u2"] = row({{"name", "Bo"}});
    put(root, "users", VeskValue(std::move(users)));
    put(root, "none", VeskValue(Array{}));
    put(root, "after", str("x"));

    EXPECT_EQ(entriesOf(root, "  "),
              "title Notes\n"
              "mode \"key\"\n"
              "\n"
              "point {\n"
              "  x 1\n"
              "  y 2\n"
              "}\n"
              "\n"
              "tags [\n"
              "  # first\n"
              "  x\n"
              "  \"y z\"\n"
              "]\n"
              "\n"
              "staff [\n"
              "  # people\n"
              "  name age\n"
              "  Bob 30\n"
              "  \"Al B\" 41\n"
              "]\n"
              "\n"
              "users [\n"
              "  key name\n"
              "  u1 Ann\n"
              "  u2 Bo\n"
              "]\n"
              "\n"
              "none []\n"
              "after x\n");
}

// Two questions are tested apart: which strings need quotes, and what is escaped once they have
// them. A backslash alone needs no quotes, so a\b stays as it is, but in "a b\c" the space forces
// quotes and the backslash is then doubled.
TEST(Serializer, Quote) {
    struct Case {
        const char* name;
        // Held as std::string because one case contains a NUL byte. A const char* would end there
        // and compare only "a".
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"empty", "", "\"\""},
        {"key word", "key", "\"key\""},
        {"Key differs in case", "Key", "Key"},
        {"keys is longer", "keys", "keys"},
        {"plain", "hello", "hello"},
        {"space", "a b", "\"a b\""},
        {"tab escaped", "a\tb", "\"a\\tb\""},
        {"newline escaped", "a\nb", "\"a\\nb\""},
        {"carriage return escaped", "a\rb", "\"a\\rb\""},
        {"vertical tab quoted raw", "a\vb", "\"a\vb\""},
        {"form feed quoted raw", "a\fb", "\"a\fb\""},
        {"hash", "a#b", "\"a#b\""},
        {"brackets", "[x]", "\"[x]\""},
        {"braces", "{x}", "\"{x}\""},
        {"double quote escaped", "say\"hi", "\"say\\\"hi\""},
        {"lone backslash stays bare", "a\\b", "a\\b"},
        {"backslash doubled when quoted", "a b\\c", "\"a b\\\\c\""},
        {"other punctuation bare", "it's:a,b;c=d", "it's:a,b;c=d"},
        {"control byte bare", "a\x01z", "a\x01z"},
        {"high bytes bare", "caf\xC3\xA9\xA0\x85", "caf\xC3\xA9\xA0\x85"},
        {"NUL byte bare", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"only escapes", "\t\"\\", "\"\\t\\\"\\\\\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Serializer::quote(c.in), c.out) << c.name;
}

TEST(Serializer, QuoteIgnoresTheProcessLocale) {
    // A null name only asks for the current locale. The result is copied because later setlocale
    // calls may overwrite the storage it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // In Latin-1 locales isspace accepts 0xA0 (and sometimes 0x85); the
    // writer must not, or its output would depend on where it runs.
    for (const char* name : {"de_DE.ISO-8859-1", "en_US.ISO-8859-1", "C.UTF-8", "en_US.UTF-8"}) {
        // setlocale returns null and changes nothing when the system lacks a locale, so that name
        // is skipped instead of failing the test.
        if (!std::setlocale(LC_ALL, name)) continue;
        EXPECT_EQ(Serializer::quote("\xA0"), "\xA0") << name;
        // The letter x is no hexadecimal digit, so the escape ends after 85 and the string has two
        // bytes.
        EXPECT_EQ(Serializer::quote("\x85x"), "\x85x") << name;
        EXPECT_EQ(Serializer::quote("a\vb"), "\"a\vb\"") << name;
    }
    // The locale belongs to the whole process, so leaving it changed would affect tests that run
    // later. The expectations above do not return early, so this line is reached after a mismatch
    // too.
    std::setlocale(LC_ALL, saved.c_str());
}

// A break ends a line and does not separate two, so "a\n" is one line and "\n" is one empty line,
// still written with its marker and space. The indent is the unit times the depth, so two spaces
// at depth 2 give four, and a negative depth counts as 0.
TEST(Serializer, Comments) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t depth;
        std::string indent;
        std::string out;
    };
    const Case cases[] = {
        {"empty", "", 2, "\t", ""},
        {"one line", "a", 0, "\t", "# a\n"},
        {"two lines", "a\nb", 0, "\t", "# a\n# b\n"},
        {"final newline adds nothing", "a\n", 0, "\t", "# a\n"},
        {"empty middle line", "a\n\nb", 0, "\t", "# a\n# \n# b\n"},
        {"single newline", "\n", 0, "\t", "# \n"},
        {"indented", "a\nb", 2, "\t", "\t\t# a\n\t\t# b\n"},
        {"two-space unit", "a", 2, "  ", "    # a\n"},
        {"empty unit", "a", 3, "", "# a\n"},
        {"negative depth", "a", -1, "\t", "# a\n"},
        {"CR breaks a line", "a\rb", 1, "\t", "\t# a\n\t# b\n"},
        {"CR LF is one break", "a\r\nb", 0, "\t", "# a\n# b\n"},
        {"final CR LF adds nothing", "a\r\n", 0, "\t", "# a\n"},
        {"LF then CR are two breaks", "a\n\rb", 0, "\t", "# a\n# \n# b\n"},
        {"CR then CR LF", "\r\r\n", 0, "\t", "# \n# \n"},
        {"other bytes kept", "x\v\f\x01", 0, "\t", "# x\v\f\x01\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Serializer::serializeComment(c.text, c.depth, c.indent), c.out) << c.name;
    }
}

TEST(Serializer, CommentTextCannotInjectEntries) {
    Block root;
    // The text mixes a lone CR with CR LF pairs and makes four lines. The one that already starts
    // with "# " still gets a marker of its own, hence "# # ok" in the output.
    put(root, "a", str("1", "note\rinjected 2\r\n# ok\r\nevil {"));
    put(root, "b", str("3"));
    const std::string text = entriesOf(root);
    EXPECT_EQ(text, "# note\n# injected 2\n# # ok\n# evil {\na 1\nb 3\n");
    // Whatever way the reader splits lines, the comment text stays behind
    // markers: the only unmarked lines are the two entries.
    std::vector<std::string> unmarked;
    for (const std::string& line : readerLines(text)) {
        // With start position 0, rfind can match only at the very beginning, which makes this a
        // prefix test.
        if (line.rfind("# ", 0) != 0) unmarked.push_back(line);
    }
    EXPECT_EQ(unmarked, (std::vector<std::string>{"a 1", "b 3"}));
}

TEST(Serializer, Layout) {
    struct Case {
        const char* name;
        // A lambda without captures converts to this pointer, so each case builds its tree only
        // when the loop calls it.
        Block (*make)();
        std::string indent;
        std::string out;
    };
    const Case cases[] = {
        {"empty document", [] { return Block{}; }, "\t", ""},
        {"one string entry", [] { Block b; put(b, "a", str("b")); return b; }, "\t", "a b\n"},
        {"first entry a block has no blank line",
         [] { Block b; put(b, "a", emptyBlock()); return b; }, "\t", "a {\n}\n"},
        {"two blocks, one blank line",
         [] { Block b; put(b, "a", emptyBlock()); put(b, "b", emptyBlock()); return b; }, "\t",
         "a {\n}\n\nb {\n}\n"},
        {"string after a block follows directly",
         [] { Block b; put(b, "a", emptyBlock()); put(b, "s", str("x")); return b; }, "\t", "a {\n}\ns x\n"},
        {"blank line before a commented container",
         [] { Block b; put(b, "s", str("x")); put(b, "b", commented(emptyBlock(), "c")); return b; }, "\t",
         "s x\n\n# c\nb {\n}\n"},
        {"nested blocks restart the blank-line rule",
         [] {
             // The outer entry and "i" are each the first of their block and get no blank line.
             // "j" is the second container entry of the inner block and gets one.
             Block inner;
             put(inner, "i", emptyBlock());
             put(inner, "j", arrayOf({"x"}));
             Block b;
             put(b, "o", VeskValue(std::move(inner)));
             return b;
         },
         "\t", "o {\n\ti {\n\t}\n\n\tj [\n\t\tx\n\t]\n}\n"},
        {"quoted keys", [] { Block b; put(b, "a b", str("")); put(b, "", str("key")); return b; }, "\t",
         "\"a b\" \"\"\n\"\" \"key\"\n"},
        {"empty containers are []",
         [] {
             // An empty container loses its header comment, and an empty table its column names
             // too. The blank-line rule still applies to the second and third entry.
             Block b;
             put(b, "a", arrayOf({}, "ignored"));
             Table t({"x"});
             t.headerComment = "ignored";
             put(b, "t", VeskValue(std::move(t)));
             put(b, "k", VeskValue(KeyedTable{}));
             return b;
         },
         "\t", "a []\n\nt []\n\nk []\n"},
        {"array items: comments, no blank lines between containers",
         [] {
             Array a;
             a.headerComment = "head";
             a.append(commented(emptyBlock(), "c1"));
             a.append(arrayOf({"x"}));
             a.append(str("s", "c3"));
             Block b;
             put(b, "a", VeskValue(std::move(a)));
             return b;
         },
         "\t", "a [\n\t# head\n\t# c1\n\t{\n\t}\n\t[\n\t\tx\n\t]\n\t# c3\n\ts\n]\n"},
        {"table columns follow the first row",
         [] {
             // The second row lists age before name, but its cells are looked up by column name,
             // so they still come out in the first row's order.
             Table t({"age", "name"});
             t.append(row({{"name", "Al B"}, {"age", "41"}}, "first"));
             t.append(row({{"age", "30"}, {"name", "key"}}));
             Block b;
             put(b, "t", VeskValue(std::move(t)));
             return b;
         },
         "\t", "t [\n\tname age\n\t# first\n\t\"Al B\" 41\n\t\"key\" 30\n]\n"},
        {"table column named key is quoted",
         [] {
             // The quotes keep this column apart from the bare word key that starts a keyed
             // table's header.
             Table t({"key", "n"});
             t.append(row({{"n", "x"}, {"key", "v"}}));
             Block b;
             put(b, "t", VeskValue(std::move(t)));
             return b;
         },
         "\t", "t [\n\tn \"key\"\n\tx v\n]\n"},
        {"single-field table",
         [] {
             Table t({"name"});
             t.append(row({{"name", "Bob"}}));
             t.append(row({{"name", "Al"}}));
             Block b;
             put(b, "t", VeskValue(std::move(t)));
             return b;
         },
         "\t", "t [\n\tname\n\tBob\n\tAl\n]\n"},
        {"keyed table: only the header word is bare key",
         [] {
             // A keyed table has no field set of its own: the first row alone decides the columns.
             // The second row's "extra" is therefore left out, and its cells are reordered to y,
             // x.
             KeyedTable k;
             k.headerComment = "h";
             k.rows["key"] = row({{"key", "key"}, {"n", "a b"}}, "r");
             k.rows["u2"] = row({{"n", "x"}, {"key", "y"}, {"extra", "not written"}});
             Block b;
             put(b, "k", VeskValue(std::move(k)));
             return b;
         },
         "\t", "k [\n\t# h\n\tkey \"key\" n\n\t# r\n\t\"key\" \"key\" \"a b\"\n\tu2 y x\n]\n"},
        {"keyed table without columns",
         [] {
             // With no columns, the header is just the word key and each row is just its row key.
             KeyedTable k;
             k.rows["a"] = Row{};
             Block b;
             put(b, "k", VeskValue(std::move(k)));
             return b;
         },
         "\t", "k [\n\tkey\n\ta\n]\n"},
        {"empty unit", [] {
             Block inner;
             put(inner, "x", arrayOf({"1"}));
             Block b;
             put(b, "o", VeskValue(std::move(inner)));
             return b;
         },
         "", "o {\nx [\n1\n]\n}\n"},
        {"two-space unit", [] {
             Block inner;
             put(inner, "x", arrayOf({"1"}));
             Block b;
             put(b, "o", VeskValue(std::move(inner)));
             return b;
         },
         "  ", "o {\n  x [\n    1\n  ]\n}\n"},
        {"missing value written as empty string", [] { Block b; b["a"]; return b; }, "\t", "a \"\"\n"},
    };
    // Going through entriesOf checks each layout against the library's writer as well.
    for (const Case& c : cases) EXPECT_EQ(entriesOf(c.make(), c.indent), c.out) << c.name;
}

// A value on its own starts without indentation, since it continues a line already begun. Only the
// inner lines and the closing bracket are indented: at depth 1 with two spaces, items get four
// spaces and the bracket two.
TEST(Serializer, SingleValues) {
    struct Case {
        const char* name;
        VeskValue (*make)();
        std::int32_t depth;
        std::string indent;
        std::string out;
    };
    const Case cases[] = {
        {"string, comment not written", [] { return str("a b", "c"); }, 0, "\t", "\"a b\""},
        {"empty block at depth 0", [] { return emptyBlock(); }, 0, "\t", "{\n}"},
        {"empty block at depth 1", [] { return emptyBlock(); }, 1, "\t", "{\n\t}"},
        {"array at depth 1", [] { return arrayOf({"x", "y"}); }, 1, "  ", "[\n    x\n    y\n  ]"},
        {"block at depth 0",
         [] {
             Block b;
             put(b, "k", str("v"));
             put(b, "n", emptyBlock());
             return VeskValue(std::move(b));
         },
         0, "\t", "{\n\tk v\n\n\tn {\n\t}\n}"},
        {"table", [] {
             Table t({"a", "b"});
             t.append(row({{"a", "1"}, {"b", "2"}}));
             return VeskValue(std::move(t));
         },
         0, "\t", "[\n\ta b\n\t1 2\n]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Serializer::serializeValue(c.make(), c.depth, c.indent), c.out) << c.name;
    }
}

// The first row sets the columns, so the failure appears only at the second row, when the header
// and one row have already been produced. The exception must discard that text.
TEST(Serializer, RowLackingAColumnFailsWholeCall) {
    const std::string kMessage = "OrderedMap::at \xE2\x80\x94 key not found: name";
    KeyedTable k;
    k.rows["u1"] = row({{"name", "Ann"}, {"age", "3"}});
    k.rows["u2"] = row({{"age", "4"}});
    Table t({"name"});
    t.rows.push_back(row({{"name", "x"}}));
    t.rows.push_back(row({{"nom", "y"}}));  // bypasses append's check
    // Filled by moving, as an initializer list would have to copy the values.
    std::vector<VeskValue> values;
    values.push_back(VeskValue(std::move(k)));
    values.push_back(VeskValue(std::move(t)));
    for (VeskValue& v : values) {
        // This has to come before the value is moved into the block below. Each table is tried
        // alone first, then as an entry behind one that could be written.
        EXPECT_EQ(outOfRangeMessage([&] { Serializer::serializeValue(v, 0, "\t"); }), kMessage);
        Block b;
        put(b, "before", str("x"));
        put(b, "t", std::move(v));
        EXPECT_EQ(outOfRangeMessage([&] { entriesOf(b); }), kMessage);
    }
}
