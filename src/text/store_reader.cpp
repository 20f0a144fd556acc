#include "text/store_reader.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/key_index.h"
#include "base/compiler_hints.h"
#include "base/simd.h"
#include "store/text_arena.h"
#include "text/byte_classes.h"
#include "text/comment_notes.h"
#include "text/source_map.h"
#include "text/parse_error.h"
#include "text/scratch.h"
#include "text/scratch_stack.h"
#include "text/repeated_texts.h"
#include "text/token.h"

namespace vesk {

namespace {

// A token: its kind, its text (the word, the decoded string or the comment,
// a view into the source or into the reader's arena) and where it starts in
// the source, which errors report. A lexical error is a token of kind Error
// with no text: like any token it is reported only where the grammar meets
// it, so an error the grammar finds first wins.
struct Lexeme {
    TokenKind kind = TokenKind::EndOfFile;
    std::string_view text;
    const char* start = nullptr;
};

class Reader {
public:
    // `map`, when not null, is told where each node lies and what becomes
    // of each comment. The reader's working memory comes from `scratch`,
    // which must outlive it.
    Reader(std::string_view text, std::string_view sourceName, NodeStore& store, SourceMapBuilder* map,
           Scratch& scratch)
        : source_(text), sourceName_(sourceName), p_(text.data()), end_(text.data() + text.size()),
          store_(store), texts_(store, text.size(), scratch), pending_(ScratchAllocator<char>(scratch)),
          // Room for what a small document needs, taken from the scratch
          // buffer so that these stacks rarely grow: at once for those most
          // documents use, when first pushed to for tables and comments.
          // Taken later, parsing an empty text takes 123 instructions fewer.
          open_(scratch, 16), items_(scratch, 64), entries_(scratch, 64), tags_(scratch, 64 + kLinearKeys),
          header_(scratch), cells_(scratch), names_(scratch), comments_(scratch), map_(map) {
        tags_.resize(kLinearKeys);
        pending_.reserve(64);
        decoded_.lend(decodedRoom_, sizeof decodedRoom_);
    }

    void readAll();
    // The token at or after `offset` (blanks skipped): where it starts and
    // ends. A string that does not end as it must ends at its line break or
    // past its bad escape.
    Span tokenAt(std::uint64_t offset);

private:
    // The children of a container being read, on top of a scratch stack
    // (items_ for lists and tables, entries_ for blocks and keyed tables)
    // from `first` on; they move into the container, sized exactly, once it
    // is complete. Keyed children get a hash index of their keys once there
    // are many, for the duplicate check.
    struct Children {
        std::size_t first = 0;
        KeyIndex index;  // built past kLinearKeys keys, then handed to the map
    };
    // A key found already there: `at` is null when there is none. A value's
    // duplicate key is reported once the whole value is read, so that an
    // error inside the value wins.
    struct Duplicate {
        std::string_view key;
        const char* at = nullptr;
    };
    // A block or list whose closing bracket is still to come.
    struct Open {
        vesk_node node;
        bool list;
        Children children;
        Duplicate duplicate;  // of its own key, reported when it closes
    };
    // A name or cell of a table line.
    struct Cell {
        std::string_view text;
        const char* start;
    };
    static constexpr std::size_t kLinearKeys = Entries::kLinearKeys;

    // Errors: each stops the read by throwing the ParseError of the first
    // error, at byte `at` of the source. Out of line, so that the paths
    // that find no error carry none of their code.
    // Marked cold: 1.6 % fewer instructions parsing a 4 MB configuration.
    [[noreturn]] VESK_COLD void fail(ParseErrorCode code, const char* at, std::string_view message) const;
    [[noreturn]] VESK_COLD void failAtToken(std::string_view expected) const;
    [[noreturn]] VESK_COLD void failExpected(TokenKind kind) const;
    [[noreturn]] VESK_COLD void failErrorToken() const;
    [[noreturn]] VESK_COLD void failDuplicate(const Duplicate& d) const;
    [[noreturn]] VESK_COLD void failDuplicateField(const Cell& name) const;
    [[noreturn]] VESK_COLD void failRagged(bool keyed) const;

    // Lexing: sets cur_ to the next token. Strings are lexed out of line,
    // which keeps next() small for the words and brackets that make most
    // tokens: 4.5 % fewer instructions parsing a 4 MB configuration.
    void next();
    VESK_NOINLINE void lexString();
    void lexComment();

    // Grammar, one step each.
    void skipTrivia();
    // next() then skipTrivia(), for the token after a value, most often a
    // line break and the indentation of the next line: those are skipped
    // at once rather than made a token to be skipped.
    // That saves 1.2 % of the instructions parsing a 4 MB configuration.
    void nextPastLineBreaks();
    void checkLineEnd();
    void expect(TokenKind kind) {
        if (cur_.kind != kind) failExpected(kind);
        next();
    }
    // The comment lines read since the last value, kept in the store.
    // Early return for none: 1.1 % fewer instructions parsing a 4 MB configuration.
    Text takeComment() {
        if (pending_.empty()) return Text();
        if (map_) [[unlikely]] map_->taken();
        Text comment = store_.keep(pending_);
        pending_.clear();
        return comment;
    }
    // Gives back the room of a value's string decoded from escapes, once it
    // is kept in the store: keys must stay for the duplicate checks, but
    // values were held to the end of the read before (0.5 MB of the 20 MB
    // document of the benchmark, at the parse's peak). A view of the source
    // never ends where decoded_'s free room starts, which decoded_'s own
    // bytes or header precede, so a text not from decoded_ is left alone.
    void forgetDecoded(std::string_view text) noexcept { decoded_.dropLast(text); }
    void parseEntry();
    void parseValue(std::string_view key, const char* keyAt);
    void openBlock(Text comment, std::string_view key, const char* keyAt);
    void parseBracketed(Text comment, std::string_view key, const char* keyAt);
    // The node's comment, taken for it, is non-empty.
    VESK_COLD void mapComment(vesk_node h, bool header) { map_->commentOf(h, header); }
    // A table's place, its header line and its header comment, for the map.
    VESK_COLD void mapTable(vesk_node table, const char* keyAt, const char* open, const Text& headerComment) {
        map_->opened(table, keyAt, open);
        map_->header(table);
        if (!headerComment.empty()) map_->commentOf(table, true);
    }
    void readRow(ScratchStack<Cell>& row);
    bool nextRow(Text& comment);
    // `open` is the table's opening bracket.
    void parseTable(Text comment, Text headerComment, std::string_view key, const char* keyAt, const char* open);
    void parseKeyedTable(Text comment, std::string_view key, const char* keyAt, const char* open);
    void checkHeader(const ScratchStack<Cell>& names) const;

    // Building: a node of `kind` with its comment, attached under `key`
    // (read at `keyAt`) to the innermost open container (for a list, `key`
    // is unused). A key already there is left in duplicate_ for the caller
    // to report once the value is read. This and addKeyed run for nearly
    // every node and are inlined where they are called: their calls cost
    // about as much as their common path. Inlined, they save 2.4 % and
    // 1.9 % of the instructions parsing a 4 MB configuration.
    vesk_node addNode(std::uint8_t kind, Text&& comment, std::string_view key, const char* keyAt) {
        const vesk_node h = addChild(kind, key, keyAt);
        if (!comment.empty()) {
            if (map_) [[unlikely]] mapComment(h, false);
            comments_.push_back({h, std::move(comment)});
        }
        return h;
    }
    // addNode without the comment.
    vesk_node addChild(std::uint8_t kind, std::string_view key, const char* keyAt);
    // Lists `h` under `key` among the keyed children `c`; false when the key
    // is already there (`h` is listed all the same: the read stops before
    // the container is finished).
    bool addKeyed(Children& c, std::string_view key, vesk_node h);
    // The duplicate check of addKeyed for children with many keys, which
    // uses (and at first makes) their index; `count` keys are there.
    bool checkIndexed(Children& c, std::string_view key, std::size_t count);
    Children beginItems() const noexcept { return Children{items_.size(), {}}; }
    Children beginEntries() const noexcept { return Children{entries_.size(), {}}; }
    void finishItems(const Children& c, Items& out);
    void setColumns(vesk_node table);
    void finishEntries(Children& c, Entries& out);
    void close();
    // Closes the root and gives the store the comments, the last room the
    // document takes, once the working memory only reading needed is
    // given back: the parse's peak is there.
    void endReading();
    // The header's names kept in the store, for columns and cells alike.
    void keepNames();
    vesk_node addRow(vesk_node table, Text comment, std::size_t firstCell);
    NodeSlot& slot(vesk_node h) noexcept { return *store_.slotAt(h); }

    std::string_view source_;
    std::string_view sourceName_;
    const char* p_;
    const char* end_;
    NodeStore& store_;
    RepeatedTexts texts_;       // keys, names and values, kept in store_
    Lexeme cur_;
    Duplicate duplicate_;       // set by addNode, taken by its caller
    ScratchString pending_;        // comment lines read since the last value
    ScratchStack<Open> open_;     // open_[0] is the root block
    ScratchStack<vesk_node> items_;
    // A keyed child: its key, kept in the store, which the duplicate check
    // compares. Made in place by emplace_back: a temporary would be written
    // in parts and copied in wider loads, which wait for those writes to
    // complete. 12 bytes an entry: the root of the benchmark's 20 MB
    // document lists 23,000 entries here until it closes, near the parse's
    // peak.
    struct Keyed {
        Keyed(Text&& k, vesk_node n) noexcept : key(std::move(k)), node(n) {}
        Text key;
        vesk_node node;
    };
    static_assert(sizeof(Keyed) == 12);
    // The check compares the keys' tags (tags_) first, so that most keys
    // differ without a call to compare bytes. Equal keys have equal tags:
    // the length and three of the bytes.
    static std::uint32_t tagOf(std::string_view key) noexcept {
        const std::size_t n = key.size();
        if (n == 0) return 0;
        const auto byte = [&key](std::size_t i) { return std::uint32_t(std::uint8_t(key[i])); };
        return byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16 | std::uint32_t(n) << 24;
    }
    ScratchStack<Keyed> entries_;
    // The tags of entries_, position for position, then kLinearKeys more
    // (of no entry), so that the keys compared one by one are compared by
    // tag all at once, as many as there may be: a loop that ran once per
    // key ended at a count hard to predict. It shrinks with entries_.
    ScratchStack<std::uint32_t> tags_;
    static_assert(kLinearKeys == 16, "simd::sameTags compares sixteen tags");
    ScratchStack<Cell> header_, cells_;
    ScratchStack<Text> names_;  // header_ kept in the store
    // The names the rows of the table being read share; made with its
    // first row.
    RowNames* rowNames_ = nullptr;
    TextArena decoded_;         // strings with escapes, decoded
    char decodedRoom_[1024];    // decoded_'s first room: most documents need no more
    // The comments of the nodes read, given to the store all at once at the
    // end, which is much faster than one by one: 8.1 % fewer instructions
    // parsing a 4 MB document that comments nearly every node.
    ScratchStack<CommentTable::Entry> comments_;
    SourceMapBuilder* map_;
};

// The bytes a backslash may escape in a quoted string.
bool isEscapeLetter(char c) noexcept { return c == 'n' || c == 'r' || c == 't' || c == '"' || c == '\\'; }

// The token of each bracket byte, Error for every other byte.
constexpr std::array<TokenKind, 256> kBracketKind = [] {
    std::array<TokenKind, 256> table{};
    table.fill(TokenKind::Error);
    table['{'] = TokenKind::LeftBrace;
    table['}'] = TokenKind::RightBrace;
    table['['] = TokenKind::LeftBracket;
    table[']'] = TokenKind::RightBracket;
    return table;
}();

// The scanning loops work on local copies of the cursor: p_ and end_ are
// members, which the compiler would otherwise reload and store at every byte
// read, since a byte read through a char pointer may alias them.
// That saves 1.1 % of the instructions parsing a 4 MB configuration.
void Reader::next() {
    const char* p = p_;
    const char* const end = end_;
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end) {
        p_ = p;
        cur_ = Lexeme{TokenKind::EndOfFile, {}, p};
        return;
    }
    const char c = *p;
    // Words first, as most tokens are; then the other kinds by their first
    // byte, brackets through a table rather than a jump per byte value.
    if (isWordByte(c)) {
        const char* const start = p;
        p = skipWordBytes(p + 1, end);
        p_ = p;
        const std::string_view word(start, static_cast<std::size_t>(p - start));
        cur_ = Lexeme{word == "key" ? TokenKind::KeyKeyword : TokenKind::Identifier, word, start};
        return;
    }
    if (isLineBreak(c)) {
        // A run of line breaks is one token, with the blanks between and
        // after them: whatever reads a line break skips the next ones too,
        // and the next line's indentation is skipped here in one go.
        const char* const start = p;
        do ++p;
        while (p != end && (isLineBreak(*p) || *p == ' ' || *p == '\t'));
        p_ = p;
        cur_ = Lexeme{TokenKind::Newline, {}, start};
        return;
    }
    p_ = p;
    if (c == '"') {
        lexString();
        return;
    }
    if (c == '#') {
        lexComment();
        return;
    }
    // A bracket, or VT or FF, which start nothing: an Error token.
    p_ = p + 1;
    cur_ = Lexeme{kBracketKind[static_cast<unsigned char>(c)], {}, p};
}

// An unterminated string or a bad escape gives an Error token at the
// opening quote; failErrorToken tells which.
void Reader::lexString() {
    const char* const quote = p_;
    const char* const begin = quote + 1;
    const char* const end = end_;
    const char* p = begin;
    bool escaped = false;
    for (;;) {
        p = skipStringBytes(p, end);
        if (p == end || isLineBreak(*p)) {
            cur_ = Lexeme{TokenKind::Error, {}, quote};
            return;
        }
        if (*p == '"') break;
        // A backslash; as the last byte it leaves the string unterminated.
        if (p + 1 == end || !isEscapeLetter(p[1])) {
            cur_ = Lexeme{TokenKind::Error, {}, quote};
            return;
        }
        escaped = true;
        p += 2;
    }
    p_ = p;
    const std::size_t raw = static_cast<std::size_t>(p_ - begin);
    ++p_;  // the closing quote
    if (!escaped) {
        cur_ = Lexeme{TokenKind::String, std::string_view(begin, raw), quote};
        return;
    }
    char* out = decoded_.reserve(raw);
    std::size_t n = 0;
    for (const char* q = begin; q != begin + raw; ++q) {
        if (*q != '\\') {
            out[n++] = *q;
            continue;
        }
        switch (*++q) {
            case 'n': out[n++] = '\n'; break;
            case 'r': out[n++] = '\r'; break;
            case 't': out[n++] = '\t'; break;
            default: out[n++] = *q; break;  // '"' or '\\'
        }
    }
    cur_ = Lexeme{TokenKind::String, decoded_.commit(n), quote};
}

void Reader::lexComment() {
    const char* const hash = p_;
    const char* p = hash + 1;
    const char* const end = end_;
    if (p != end && *p == ' ') ++p;
    const char* begin = p;
    // Sixteen bytes a step: 6 % of the instructions parsing the 0.6 KB
    // configuration of the benchmark went to finding its comments' ends.
    p = skipToLineBreak(p, end);
    p_ = p;
    cur_ = Lexeme{TokenKind::Comment, std::string_view(begin, static_cast<std::size_t>(p - begin)), hash};
}

void Reader::skipTrivia() {
    for (;;) {
        if (cur_.kind == TokenKind::Comment) {
            if (map_) [[unlikely]] map_->comment(cur_.start, p_, pending_.empty() && cur_.text.empty());
            // An empty first line adds nothing, so no line feed leads the text.
            if (!pending_.empty()) pending_ += '\n';
            pending_ += cur_.text;
        } else if (cur_.kind != TokenKind::Newline) {
            return;
        }
        next();
    }
}

void Reader::nextPastLineBreaks() {
    const char* p = p_;
    const char* const end = end_;
    while (p != end && (*p == ' ' || *p == '\t' || isLineBreak(*p))) ++p;
    p_ = p;
    next();
    skipTrivia();
}

void Reader::checkLineEnd() {
    // A comment on the line of an opening bracket belongs to nothing.
    if (cur_.kind == TokenKind::Comment) {
        if (map_) [[unlikely]] map_->bracketLineComment(cur_.start, p_);
        next();
    }
    switch (cur_.kind) {
        case TokenKind::RightBracket:
        case TokenKind::RightBrace:
        case TokenKind::Newline:
        case TokenKind::EndOfFile:
            skipTrivia();
            return;
        default:
            fail(ParseErrorCode::ContentAfterBrace, cur_.start, "unexpected content \xE2\x80\x94 must be on new line");
    }
}

VESK_ALWAYS_INLINE bool Reader::addKeyed(Children& c, std::string_view key, vesk_node h) {
    const std::size_t count = entries_.size() - c.first;
    const std::uint32_t tag = tagOf(key);
    bool fresh = true;
    if (count < kLinearKeys && !c.index.built()) {
        // Few keys: those with the same tag are compared.
        unsigned same = simd::sameTags(tags_.data() + c.first, tag) & ((1u << count) - 1);
        for (; same != 0; same &= same - 1) {
            if (entries_[c.first + static_cast<std::size_t>(std::countr_zero(same))].key.view() == key) fresh = false;
        }
    } else {
        fresh = checkIndexed(c, key, count);
    }
    tags_[entries_.size()] = tag;
    tags_.push_back(0);
    entries_.emplace_back(texts_.keep(key), h);
    return fresh;
}

bool Reader::checkIndexed(Children& c, std::string_view key, std::size_t count) {
    const auto keyAt = [this, &c](std::size_t p) { return entries_[c.first + p].key.view(); };
    if (c.index.built()) {
        const std::uint64_t hash = hashKey(key);
        const bool fresh = c.index.find(key, hash, keyAt) == KeyIndex::npos;
        c.index.reserve(count + 1);
        c.index.insert(hash, count);
        return fresh;
    }
    // The index comes with the key after the last of those compared one
    // by one.
    bool fresh = true;
    for (std::size_t p = 0; p < count; ++p) {
        if (keyAt(p) == key) fresh = false;
    }
    c.index.reserve(kLinearKeys + 1);  // sized as the map would size its own
    for (std::size_t p = 0; p < count; ++p) c.index.insert(hashKey(keyAt(p)), p);
    c.index.insert(hashKey(key), count);
    return fresh;
}

// A container's children are known in full once it closes, so its list is
// sized exactly, in the store's arena.
void Reader::finishItems(const Children& c, Items& out) {
    store_.keepRoom(out, items_.size() - c.first);
    for (std::size_t p = c.first; p < items_.size(); ++p) out.push_back(items_[p]);
    items_.truncate(c.first);
}

// The keys were checked and, past kLinearKeys, indexed while they were read:
// the pairs go in as they are and the index with them.
void Reader::finishEntries(Children& c, Entries& out) {
    auto& pairs = out.entries();
    store_.keepRoom(pairs, entries_.size() - c.first);
    for (std::size_t p = c.first; p < entries_.size(); ++p) {
        pairs.emplace_back(std::move(entries_[p].key), entries_[p].node);
    }
    if (c.index.built()) store_.adoptIndex(out, std::move(c.index));
    entries_.truncate(c.first);
    tags_.truncate(c.first + kLinearKeys);
}

// The innermost container is complete: its children move into it, and a
// duplicate of its own key, found when it opened, is reported now.
void Reader::close() {
    Open& inner = open_.back();
    if (inner.duplicate.at) [[unlikely]] failDuplicate(inner.duplicate);
    if (!pending_.empty() && map_) [[unlikely]] map_->carried();
    NodeSlot& s = slot(inner.node);
    if (inner.list) {
        finishItems(inner.children, *itemsOf(s));
    } else {
        finishEntries(inner.children, *entriesOf(s));
    }
    open_.pop_back();
}

VESK_ALWAYS_INLINE vesk_node Reader::addChild(std::uint8_t kind, std::string_view key, const char* keyAt) {
    Open& parent = open_.back();
    const vesk_node h = store_.allocKeptChild(kind, parent.node);
    if (parent.list) {
        items_.push_back(h);
    } else if (!addKeyed(parent.children, key, h)) [[unlikely]] {
        duplicate_ = Duplicate{key, keyAt};
    }
    return h;
}

void Reader::parseEntry() {
    if (cur_.kind != TokenKind::Identifier && cur_.kind != TokenKind::String) {
        failAtToken("expected key (identifier or string), got ");
    }
    const std::string_view key = cur_.text;
    const char* const keyAt = cur_.start;
    next();
    parseValue(key, keyAt);
}

// A scalar or tabular value is finished here; a block or list is opened and
// finished by the loop of readAll.
void Reader::parseValue(std::string_view key, const char* keyAt) {
    switch (cur_.kind) {
        case TokenKind::Identifier:
        case TokenKind::String:
        case TokenKind::KeyKeyword: {
            // The comment and the text are made where they stay, the text in
            // the node's slot over its empty text, rather than in Texts moved
            // there: 63 instructions fewer per `key value` line (of 523), and
            // about 4 % fewer parsing a 4 MB configuration.
            const vesk_node h = addChild(VESK_KIND_STRING, key, keyAt);
            if (map_) [[unlikely]] map_->scalar(h, keyAt, cur_.start);
            if (!pending_.empty()) [[unlikely]] {
                Text comment = takeComment();
                if (map_) mapComment(h, false);
                comments_.push_back({h, std::move(comment)});
            }
            new (&slot(h).text()) Text(texts_.keep(cur_.text));
            forgetDecoded(cur_.text);
            if (duplicate_.at) [[unlikely]] failDuplicate(duplicate_);
            nextPastLineBreaks();
            return;
        }
        case TokenKind::LeftBracket:
            parseBracketed(takeComment(), key, keyAt);
            return;
        case TokenKind::LeftBrace:
            openBlock(takeComment(), key, keyAt);
            return;
        case TokenKind::Error:
            failErrorToken();
        default:
            failAtToken("expected value (string, identifier, block, or array), got ");
    }
}

void Reader::openBlock(Text comment, std::string_view key, const char* keyAt) {
    const char* const open = cur_.start;
    next();  // '{'
    checkLineEnd();
    const vesk_node h = addNode(VESK_KIND_BLOCK, std::move(comment), key, keyAt);
    if (map_) [[unlikely]] map_->opened(h, keyAt, open);
    open_.push_back(Open{h, false, beginEntries(), std::exchange(duplicate_, {})});
}

void Reader::parseBracketed(Text comment, std::string_view key, const char* keyAt) {
    const char* const open = cur_.start;
    next();  // '['
    checkLineEnd();
    switch (cur_.kind) {
        case TokenKind::KeyKeyword:
            parseKeyedTable(std::move(comment), key, keyAt, open);
            return;
        case TokenKind::LeftBrace:
        case TokenKind::LeftBracket: {
            // The list's first item is a container; the comment before it
            // stays pending for that item.
            const vesk_node list = addNode(VESK_KIND_ARRAY, std::move(comment), key, keyAt);
            if (map_) [[unlikely]] map_->opened(list, keyAt, open);
            open_.push_back(Open{list, true, beginItems(), std::exchange(duplicate_, {})});
            return;
        }
        default: {
            // The first line decides: two or more tokens are a table header,
            // one token is the list's first item, none an empty list (the
            // comment before it is then dropped).
            if (map_ && cur_.kind == TokenKind::RightBracket) [[unlikely]] {
                map_->dropped(CommentNoteKind::InEmptyList);
            }
            Text firstComment = takeComment();
            readRow(header_);
            skipTrivia();
            if (header_.size() >= 2) {
                parseTable(std::move(comment), std::move(firstComment), key, keyAt, open);
                return;
            }
            const vesk_node list = addNode(VESK_KIND_ARRAY, std::move(comment), key, keyAt);
            if (map_) [[unlikely]] map_->opened(list, keyAt, open);
            open_.push_back(Open{list, true, beginItems(), std::exchange(duplicate_, {})});
            if (header_.size() == 1) {
                Text text = texts_.keep(header_[0].text);
                const vesk_node item = addNode(VESK_KIND_STRING, std::move(firstComment), {}, nullptr);
                slot(item).text() = std::move(text);
                if (map_) [[unlikely]] map_->lineItem(item);
            }
        }
    }
}

void Reader::readRow(ScratchStack<Cell>& row) {
    row.clear();
    if (map_) [[unlikely]] map_->line();
    for (;;) {
        switch (cur_.kind) {
            case TokenKind::RightBrace:
            case TokenKind::RightBracket:
            case TokenKind::Newline:
            case TokenKind::EndOfFile:
                return;
            case TokenKind::LeftBrace:
            case TokenKind::LeftBracket:
                fail(ParseErrorCode::NestedBlock, cur_.start, "nested blocks not allowed in tabular context");
            case TokenKind::Error:
                failErrorToken();
            default:
                // A comment on a row line is one more cell.
                if (map_) [[unlikely]] map_->cell(cur_.start, p_, cur_.kind == TokenKind::Comment);
                row.push_back(Cell{cur_.text, cur_.start});
                next();
        }
    }
}

bool Reader::nextRow(Text& comment) {
    if (cur_.kind == TokenKind::RightBracket || cur_.kind == TokenKind::EndOfFile) return false;
    comment = takeComment();
    readRow(cells_);
    skipTrivia();  // comments that follow belong to the next row
    return !cells_.empty();
}

// The first name that repeats one before it is the error.
void Reader::checkHeader(const ScratchStack<Cell>& names) const {
    if (names.size() <= 16) {
        for (std::size_t i = 1; i < names.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (names[i].text == names[j].text) failDuplicateField(names[i]);
            }
        }
        return;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    for (const Cell& name : names) {
        if (!seen.insert(name.text).second) failDuplicateField(name);
    }
}

void Reader::keepNames() {
    names_.clear();
    for (const Cell& name : header_) names_.push_back(texts_.keep(name.text));
    rowNames_ = nullptr;
}

// The rows of a table share one set of names, which borrow the bytes of
// the kept header names: both live in the store's arena.
vesk_node Reader::addRow(vesk_node table, Text comment, std::size_t firstCell) {
    if (!rowNames_) {
        RowNames& names = store_.newSharedNames(names_.size());
        for (const Text& name : names_) names.insertNew(Text::borrowing(name));
        rowNames_ = &names;
    }
    const vesk_node row = store_.allocKeptChild(VESK_KIND_ROW, table);
    if (map_) [[unlikely]] map_->row(row, firstCell == 1);
    if (!comment.empty()) {
        if (map_) [[unlikely]] mapComment(row, false);
        comments_.push_back({row, std::move(comment)});
    }
    Text* const values = store_.rowValuesRoom(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        ::new (static_cast<void*>(values + i)) Text(texts_.keep(cells_[firstCell + i].text));
    }
    cellsOf(slot(row))->share(*rowNames_, values);
    return row;
}

// The columns borrow the bytes of the kept header names.
void Reader::setColumns(vesk_node table) {
    Columns& columns = *columnsOf(slot(table));
    store_.keepRoom(columns, names_.size());
    for (const Text& name : names_) columns.push_back(Text::borrowing(name));
}

// Columns are the first row's field names: a table without rows has none.
// A row's own errors come first (readRow), then a wrong number of cells,
// then, in a keyed table, a repeated key; the table's own key is checked
// once the table is read.
void Reader::parseTable(Text comment, Text headerComment, std::string_view key, const char* keyAt,
                        const char* open) {
    checkHeader(header_);
    keepNames();
    const vesk_node table = addNode(VESK_KIND_TABLE, std::move(comment), key, keyAt);
    const Duplicate duplicate = std::exchange(duplicate_, {});
    if (map_) [[unlikely]] mapTable(table, keyAt, open, headerComment);
    *headerCommentOf(slot(table)) = std::move(headerComment);
    const Children rows = beginItems();
    Text rowComment;
    while (nextRow(rowComment)) {
        if (cells_.size() != header_.size()) failRagged(false);
        items_.push_back(addRow(table, std::move(rowComment), 0));
    }
    if (map_ && cur_.kind == TokenKind::RightBracket) [[unlikely]] map_->closed(table, cur_.start);
    expect(TokenKind::RightBracket);
    if (duplicate.at) failDuplicate(duplicate);
    if (!pending_.empty() && map_) [[unlikely]] map_->carried();
    if (items_.size() != rows.first) setColumns(table);
    finishItems(rows, *itemsOf(slot(table)));
    skipTrivia();
}

void Reader::parseKeyedTable(Text comment, std::string_view key, const char* keyAt, const char* open) {
    Text headerComment = takeComment();
    if (map_) [[unlikely]] {
        map_->line();
        map_->cell(cur_.start, p_, false);
    }
    next();  // the word key
    // Any token but a name ends the header; what is left of the line goes
    // to the rows, and a comment ending the line becomes the first row's.
    header_.clear();
    while (cur_.kind == TokenKind::Identifier || cur_.kind == TokenKind::String) {
        header_.push_back(Cell{cur_.text, cur_.start});
        if (map_) [[unlikely]] map_->cell(cur_.start, p_, false);
        next();
    }
    checkHeader(header_);
    keepNames();
    skipTrivia();
    const vesk_node table = addNode(VESK_KIND_KEYED_TABLE, std::move(comment), key, keyAt);
    const Duplicate duplicate = std::exchange(duplicate_, {});
    if (map_) [[unlikely]] mapTable(table, keyAt, open, headerComment);
    *headerCommentOf(slot(table)) = std::move(headerComment);
    Children rows = beginEntries();
    Text rowComment;
    while (nextRow(rowComment)) {
        if (cells_.size() - 1 != header_.size()) failRagged(true);
        const vesk_node row = addRow(table, std::move(rowComment), 1);
        const Cell& key = cells_[0];
        if (!addKeyed(rows, key.text, row)) failDuplicate(Duplicate{key.text, key.start});
    }
    if (map_ && cur_.kind == TokenKind::RightBracket) [[unlikely]] map_->closed(table, cur_.start);
    expect(TokenKind::RightBracket);
    if (duplicate.at) failDuplicate(duplicate);
    if (!pending_.empty() && map_) [[unlikely]] map_->carried();
    if (entries_.size() != rows.first) setColumns(table);
    finishEntries(rows, *entriesOf(slot(table)));
    skipTrivia();
}

void Reader::readAll() {
    open_.push_back(Open{store_.root(), false, beginEntries(), {}});
    next();
    skipTrivia();
    // One step of the innermost open container per pass: close it at its
    // closing bracket, else read one entry or list item, which may open a
    // new innermost container.
    for (;;) {
        const TokenKind kind = cur_.kind;
        if (open_.back().list) {
            if (kind == TokenKind::RightBracket) {
                if (map_) [[unlikely]] map_->closed(open_.back().node, cur_.start);
                next();
                close();
                skipTrivia();
            } else if (kind == TokenKind::EndOfFile) {
                failExpected(TokenKind::RightBracket);
            } else {
                parseValue({}, nullptr);
            }
        } else if (open_.size() == 1) {
            if (kind == TokenKind::EndOfFile) {
                if (map_) [[unlikely]] map_->dropped(CommentNoteKind::AfterLastEntry);
                endReading();
                break;
            }
            parseEntry();
        } else if (kind == TokenKind::RightBrace) {
            if (map_) [[unlikely]] map_->closed(open_.back().node, cur_.start);
            next();
            close();
            skipTrivia();
        } else if (kind == TokenKind::KeyKeyword) {
            fail(ParseErrorCode::KeyInBlock, cur_.start,
                 "'key' header not allowed inside block \xE2\x80\x94 use [] for tables");
        } else if (kind == TokenKind::EndOfFile) {
            failExpected(TokenKind::RightBrace);
        } else {
            parseEntry();
        }
    }
}

// The cache of repeated texts goes first, then the stacks of children
// once the root has taken its entries from them: parsing the 20 MB
// configuration of the benchmark peaks at 51.0 MB, not 51.7, for the
// 49.7 MB the document holds.
void Reader::endReading() {
    texts_.release();
    close();
    entries_.release();
    tags_.release();
    items_.release();
    // Most small documents have no comment: parsing an empty text takes 59
    // instructions fewer.
    if (comments_.empty()) return;
    // A list of comments on the heap becomes the table, so that the table
    // takes no block of its own: parsing the 20 MB configuration of the
    // benchmark in a fresh process takes 146 page faults fewer (of 17,550)
    // for 0.06 % more instructions.
    if (comments_.roomOnHeap() && store_.commentCount() == 0 &&
        CommentTable::fitsInPlace(comments_.size(), comments_.capacity())) {
        store_.adoptComments(comments_.data(), comments_.capacity(), comments_.size());
        comments_.forgetRoom();
    } else {
        store_.addNewComments(comments_.data(), comments_.size());
    }
}

// Errors.

void Reader::fail(ParseErrorCode code, const char* at, std::string_view message) const {
    throw parseErrorAt(source_, sourceName_, code, static_cast<std::uint64_t>(at - source_.data()),
                       std::string(message));
}

// `expected` followed by the name of the current token's kind, at it.
void Reader::failAtToken(std::string_view expected) const {
    std::string message(expected);
    message += tokenKindName(cur_.kind);
    fail(ParseErrorCode::UnexpectedToken, cur_.start, message);
}

// The current token where a token of `kind` must stand.
void Reader::failExpected(TokenKind kind) const {
    std::string message = "expected ";
    message += tokenKindName(kind);
    message += ", got ";
    message += tokenKindName(cur_.kind);
    fail(cur_.kind == TokenKind::EndOfFile ? ParseErrorCode::UnexpectedEOF : ParseErrorCode::UnexpectedToken,
         cur_.start, message);
}

// The current token is an Error token: a vertical tab or form feed, or a
// quoted string, read again here to tell an unterminated one from a bad
// escape.
void Reader::failErrorToken() const {
    const char* const at = cur_.start;
    if (*at != '"') fail(ParseErrorCode::UnexpectedToken, at, std::string(1, *at));
    for (const char* p = at + 1; p != end_ && !isLineBreak(*p); ++p) {
        // A backslash as the last byte is kept as it is, and the string
        // then ends unterminated.
        if (*p != '\\' || p + 1 == end_) continue;
        ++p;
        if (!isEscapeLetter(*p)) {
            fail(ParseErrorCode::InvalidEscape, at, std::string("invalid escape '\\") + *p + '\'');
        }
    }
    fail(ParseErrorCode::UnterminatedString, at, "unterminated string");
}

void Reader::failDuplicate(const Duplicate& d) const {
    fail(ParseErrorCode::DuplicateKey, d.at, "duplicate key '" + std::string(d.key) + "'");
}

void Reader::failDuplicateField(const Cell& name) const {
    fail(ParseErrorCode::DuplicateField, name.start,
         "duplicate field '" + std::string(name.text) + "' in table header");
}

// The row in cells_ has another number of cells than the header names.
void Reader::failRagged(bool keyed) const {
    const std::size_t values = keyed ? cells_.size() - 1 : cells_.size();
    std::string message = keyed ? "row '" + std::string(cells_[0].text) + "' has " : std::string("row has ");
    message += std::to_string(values);
    message += " value(s), expected ";
    message += std::to_string(header_.size());
    fail(ParseErrorCode::RaggedRow, cells_[0].start, message);
}

Span Reader::tokenAt(std::uint64_t offset) {
    p_ = source_.data() + std::min<std::uint64_t>(offset, source_.size());
    next();
    const std::uint64_t begin = static_cast<std::uint64_t>(cur_.start - source_.data());
    const char* end = p_;
    if (cur_.kind == TokenKind::Error && *cur_.start == '"') {
        // As failErrorToken reads it: up to the line break, or past the
        // first bad escape.
        end = cur_.start + 1;
        while (end != end_ && !isLineBreak(*end)) {
            if (*end == '\\' && end + 1 != end_) {
                // A bad escape ends the token past it, but never past a
                // line break it escapes.
                if (!isEscapeLetter(end[1])) {
                    end += isLineBreak(end[1]) ? 1 : 2;
                    break;
                }
                ++end;
            }
            ++end;
        }
    }
    return {begin, static_cast<std::uint64_t>(end - source_.data())};
}

}  // namespace

// The scratch buffer of a parse, on the stack: room for all the reader's
// working memory while reading a document of a few kilobytes.
constexpr std::size_t kScratchBytes = 16384;

void readDocument(std::string_view text, std::string_view sourceName, NodeStore& store) {
    NodeStore fresh{NodeStore::ForBulk{NodeStore::slotsToRead(text.size())}};
    readFreshDocument(text, sourceName, fresh);
    store.swap(fresh);
}

void readFreshDocument(std::string_view text, std::string_view sourceName, NodeStore& fresh) {
    alignas(8) char buffer[kScratchBytes];
    Scratch scratch(buffer, sizeof buffer);
    Reader(text, sourceName, fresh, nullptr, scratch).readAll();
    fresh.markBuiltInBulk();
}

SourceMap readSourceMap(std::string_view text) {
    if (text.size() >= std::uint64_t{1} << 30) throw std::length_error("a source map takes texts under 1 GiB");
    NodeStore store{NodeStore::ForBulk{NodeStore::slotsToRead(text.size())}};
    SourceMapBuilder map(text);
    alignas(8) char buffer[kScratchBytes];
    Scratch scratch(buffer, sizeof buffer);
    Reader(text, {}, store, &map, scratch).readAll();
    store.markBuiltInBulk();
    return map.finish();
}

std::vector<CommentNote> readCommentNotes(std::string_view text) { return commentNotesOf(readSourceMap(text)); }

// A reader over the text that only lexes, with a store and working memory
// it never fills.
struct TokenLexer::Reading {
    explicit Reading(std::string_view text)
        : store(NodeStore::ForBulk{8}), scratch(buffer, sizeof buffer), reader(text, {}, store, nullptr, scratch) {}
    NodeStore store;
    alignas(8) char buffer[kScratchBytes];
    Scratch scratch;
    Reader reader;
};

TokenLexer::TokenLexer(std::string_view text) : reading_(std::make_unique<Reading>(text)) {}
TokenLexer::~TokenLexer() = default;

Span TokenLexer::tokenAt(std::uint64_t offset) { return reading_->reader.tokenAt(offset); }

}  // namespace vesk
