/*
 * Turns input bytes into a document's text and, alongside it, a list of the places in that text.
 * Writer draws the layout once, then loops: each step either adds an entry to the frame on top of
 * the stack or closes that frame. Opening a block or list pushes a frame, while a table is written
 * whole within one step. Frames point to their places by index, and a place's size is filled in
 * when its frame closes. Each choice uses up input bytes, so adding, dropping or moving a read
 * changes what saved inputs decode to.
 */
#include "layout_document.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vesk::fuzz {

namespace {

// A token as written and the string it reads as.
struct Token {
    // The spelling goes into the document; the value is what paths and the duplicate check use.
    std::string_view text;
    std::string_view value;
};

// Keys and strings: bare words (with dots, non-ASCII and Latin-1 bytes) and
// quoted strings with every escape.
constexpr Token kTokens[] = {
    {"a", "a"},
    {"port", "port"},
    {"db1.internal", "db1.internal"},
    {"Zo\xc3\xab", "Zo\xc3\xab"},
    {"\xe9t\xe9", "\xe9t\xe9"},
    {"8080", "8080"},
    {"\"two words\"", "two words"},
    {"\"\"", ""},
    {"\"q\\\"t\\\\b\"", "q\"t\\b"},
    {"\"line\\nbreak\\r\\ttab\"", "line\nbreak\r\ttab"},
    {"\"# not a comment\"", "# not a comment"},
    {"\"key\"", "key"},
    {"\"{[\"", "{["},
    {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
};

constexpr std::string_view kComments[] = {"#", "# c", "#  spaced  ", "# Zo\xc3\xab \xe9", "##"};

struct Frame {
    bool list = false;
    std::string indent;  // of its entries
    // Index into LayoutDocument::places; a pointer would not survive that vector's growth.
    std::size_t place = 0;
    std::size_t children = 0;
    std::vector<std::string> keys;
    // Zero means not aligned. The width is drawn when the block opens and stays fixed, so longer
    // keys simply run past it.
    std::size_t keyWidth = 0;  // values start this far past the indent, when aligned
};

class Writer {
public:
    explicit Writer(ByteReader& in) : in_(in) {
        // One byte sets the whole layout: bit 0 the line break, bits 1 and 2 the unit, bit 3 the
        // final break, bits 4 and 5 the comments, bit 6 the trailing blanks.
        const std::uint8_t b = in_.byte();
        nl_ = b & 1 ? "\r\n" : "\n";
        // A tab, or two to four spaces: b = 4 gives 2 + 1 = 3 spaces.
        unit_ = (b & 6) == 0 ? "\t" : std::string((b >> 1) & 3, ' ') + " ";
        finalBreak_ = (b & 8) == 0;
        comments_ = (b >> 4) % 4;  // 0: none, else one in (6 - comments_) places
        trailing_ = (b & 0x40) != 0;
    }

    LayoutDocument write();

private:
    // An exhausted input reads zeros: it gives no more comments.
    bool chance() { return comments_ && !in_.empty() && in_.byte() % (6 - comments_) == 0; }
    std::string_view comment() { return kComments[in_.byte() % std::size(kComments)]; }
    const Token& token() { return kTokens[in_.byte() % std::size(kTokens)]; }
    // Ends a line, with blanks before the break now and then.
    void endLine() {
        // The bytes are drawn only when trailing blanks are on, so that flag also shifts how the
        // rest of the input decodes.
        if (trailing_ && in_.byte() % 5 == 0) out_.text += in_.byte() & 1 ? " " : "\t ";
        out_.text += nl_;
    }
    void commentLines(const std::string& indent) {
        // At most three lines, ending at the first draw that says no.
        for (int n = 0; n < 3 && chance(); ++n) {
            out_.text += indent;
            out_.text += comment();
            endLine();
        }
    }
    void lineEndComment() {
        if (!chance()) return;
        out_.text += in_.byte() & 1 ? "  " : " \t";
        out_.text += comment();
    }
    void blankLines() {
        if (in_.byte() % 4 == 0) out_.text += nl_;
    }
    // A key of the block on top that it does not have yet; empty when the
    // tries run out.
    std::string_view newKey(Frame& f, Token& written);
    void addChild();
    void close();
    void table(const std::string& indent, std::size_t place, bool keyed);

    ByteReader& in_;
    std::string nl_, unit_;
    bool finalBreak_ = true;
    int comments_ = 0;
    bool trailing_ = false;
    std::vector<Frame> frames_;
    LayoutDocument out_;
};

std::string_view Writer::newKey(Frame& f, Token& written) {
    for (int tries = 0; tries < 4; ++tries) {
        const Token& t = token();
        // Compares values, not spellings, because the quotes are not part of a key.
        if (std::find(f.keys.begin(), f.keys.end(), t.value) != f.keys.end()) continue;
        f.keys.emplace_back(t.value);
        written = t;
        return t.value;
    }
    // Numbered keys never meet the tokens' keys.
    f.keys.push_back("k" + std::to_string(f.keys.size()));
    // The number is the count of keys so far, so it differs each time: a block with two keys gets
    // k2. Both views point into f.keys and hold only until another key is added there.
    written = {f.keys.back(), f.keys.back()};
    return f.keys.back();
}

void Writer::table(const std::string& indent, std::size_t place, bool keyed) {
    // Two to four columns and zero to four rows; a table with only its header is possible.
    const std::size_t columns = 2 + in_.byte() % 3;
    const std::size_t rows = in_.byte() % 5;
    std::vector<std::vector<std::string>> lines(1 + rows);
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string name = "c" + std::to_string(c);
        out_.places[place].columns.push_back(name);
        lines[0].push_back(name);
    }
    // The key column goes into the header line only; the place's columns leave it out.
    if (keyed) lines[0].insert(lines[0].begin(), "key");
    for (std::size_t r = 1; r <= rows; ++r) {
        if (keyed) {
            // The row number keeps the keys distinct, and the even ones start with a non-ASCII
            // character.
            const std::string key = r % 2 ? "r" + std::to_string(r) : "\xc3\xa9" + std::to_string(r);
            out_.places[place].rowKeys.push_back(key);
            lines[r].push_back(key);
        }
        for (std::size_t c = 0; c < columns; ++c) lines[r].emplace_back(token().text);
    }
    out_.places[place].size = rows;
    // Cells lined up in columns, or one blank or tab apart.
    const std::uint8_t style = in_.byte() % 3;
    // Widths count bytes of the written spelling, quotes and escapes included, so a non-ASCII cell
    // may look out of line on screen.
    std::vector<std::size_t> width(lines[0].size(), 0);
    for (const auto& line : lines) {
        for (std::size_t c = 0; c < line.size(); ++c) width[c] = std::max(width[c], line[c].size());
    }
    for (std::size_t r = 0; r < lines.size(); ++r) {
        if (r > 0) commentLines(indent);
        out_.text += indent;
        for (std::size_t c = 0; c < lines[r].size(); ++c) {
            out_.text += lines[r][c];
            // The last cell gets no padding, so blanks at a line's end come from endLine alone.
            if (c + 1 == lines[r].size()) break;
            // At least two blanks follow the widest cell: in a column 12 wide, a cell of 4 bytes
            // gets 12 - 4 + 2 = 10.
            if (style == 0) out_.text += std::string(width[c] - lines[r][c].size() + 2, ' ');
            else out_.text += style == 1 ? " " : "\t";
        }
        endLine();
    }
}

void Writer::addChild() {
    // This reference dies when a frame is pushed below, so nothing may use f after that.
    Frame& f = frames_.back();
    const std::size_t depth = frames_.size();
    blankLines();
    commentLines(f.indent);
    std::vector<std::string> path = out_.places[f.place].path;
    out_.text += f.indent;
    if (f.list) {
        // A list item's path part is its position, counted from 0, so this must come before
        // children goes up.
        path.push_back(std::to_string(f.children));
    } else {
        Token written;
        path.emplace_back(newKey(f, written));
        out_.text += written.text;
        // Values lined up past the longest key seen so far, or one blank or tab on.
        if (f.keyWidth > written.text.size()) {
            // With keyWidth 8, the key port gets 8 - 4 + 1 = 5 blanks, and a key of 7 bytes gets
            // 2, so both values start in the same column.
            out_.text += std::string(f.keyWidth - written.text.size() + 1, ' ');
        } else {
            out_.text += in_.byte() % 4 == 0 ? "\t" : " ";
        }
    }
    const bool first = f.children++ == 0;
    // Out of 16, 7 are strings, 2 blocks, 2 lists, 3 tables and 2 keyed tables. Six open frames,
    // the root included, force a string, which bounds the nesting.
    const std::uint8_t kind = in_.byte() % 16;
    Place place;
    place.path = path;
    if (kind < 7 || depth >= 6) {
        out_.text += token().text;
        // A comment after a list's first item would make its line a table header.
        if (!(f.list && first)) lineEndComment();
        endLine();
    } else if (kind < 11) {
        const bool list = kind >= 9;
        place.kind = list ? Place::Kind::List : Place::Kind::Block;
        if (in_.byte() % 8 == 0) {
            // Empty, on one line.
            out_.text += list ? "[]" : "{}";
            endLine();
        } else {
            out_.text += list ? "[" : "{";
            lineEndComment();
            endLine();
            Frame inner;
            inner.list = list;
            inner.indent = f.indent + unit_;
            // The place is pushed at the end of this method, so the current size is the index it
            // will get; no other place may be pushed in between.
            inner.place = out_.places.size();
            if (!list && in_.byte() % 2) inner.keyWidth = 4 + in_.byte() % 12;
            frames_.push_back(std::move(inner));
        }
    } else {
        const bool keyed = kind >= 14;
        place.kind = keyed ? Place::Kind::KeyedTable : Place::Kind::Table;
        out_.text += "[";
        endLine();
        const std::string indent = frames_.back().indent + unit_;
        const std::size_t at = out_.places.size();
        // Pushed before the rows are written, because table fills in columns, row keys and size
        // through the index.
        out_.places.push_back(std::move(place));
        table(indent, at, keyed);
        commentLines(indent);
        out_.text += frames_.back().indent + "]";
        lineEndComment();
        endLine();
        return;
    }
    out_.places.push_back(std::move(place));
}

void Writer::close() {
    const Frame f = std::move(frames_.back());
    frames_.pop_back();
    // Known only now, since children are added over many steps; an empty container written on one
    // line keeps size 0.
    out_.places[f.place].size = f.children;
    commentLines(f.indent);  // after the last entry
    // The root block has no brackets, so its closing writes none and leaves the stack empty, which
    // ends the loop in write.
    if (frames_.empty()) return;
    out_.text += frames_.back().indent;
    out_.text += f.list ? "]" : "}";
    lineEndComment();
    endLine();
}

LayoutDocument Writer::write() {
    // The root must be place 0, since the root frame's index keeps its default of 0.
    out_.places.push_back(Place{Place::Kind::Block, {}, 0, {}, {}});
    Frame root;
    if (in_.byte() % 2) root.keyWidth = 4 + in_.byte() % 12;
    frames_.push_back(std::move(root));
    commentLines("");
    for (int steps = 0; !frames_.empty(); ++steps) {
        // An exhausted input or 48 steps close one frame per round until none is left, so the
        // brackets always balance. The random close applies to inner frames only; closing the root
        // early would end the document.
        const bool closing = in_.empty() || steps >= 48 || (frames_.size() > 1 && in_.byte() % 4 == 0);
        if (closing) {
            close();
        } else {
            addChild();
        }
    }
    // Removes one break, both bytes of it for CR LF; blank lines before it stay.
    if (!finalBreak_ && out_.text.size() >= nl_.size() && out_.text.ends_with(nl_)) {
        out_.text.resize(out_.text.size() - nl_.size());
    }
    return std::move(out_);
}

}  // namespace

LayoutDocument writeLayoutDocument(ByteReader& in) { return Writer(in).write(); }

}  // namespace vesk::fuzz
