/*
 * Maps node handles back to the bytes they were read from, and comments to their nodes. During
 * reading, SourceMapBuilder stores one word per node, its start offset and flags, and appends
 * container ends, header lines and comments to side lists; finish sorts the ends and hands over
 * the map. Lookups decode the word in placeOf, which takes the end from those lists or by lexing
 * the text again. They binary search the lists, so ends and headers must be ordered by handle and
 * comments by offset. Comment lines stay pending until taken queues them, and commentOf binds the
 * runs in queue order.
 */
#include "text/source_map.h"

#include <algorithm>

#include "text/byte_classes.h"
#include "text/store_reader.h"

namespace vesk {

namespace {

// Line breaks don't count as blank, so a scan over blanks never leaves its line.
bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }

}  // namespace

// These are defined here, where TokenLexer is a complete type, as destroying or replacing the one
// lexer_ owns requires.
SourceMap::SourceMap() = default;
SourceMap::SourceMap(SourceMap&&) noexcept = default;
SourceMap& SourceMap::operator=(SourceMap&&) noexcept = default;
SourceMap::~SourceMap() = default;

// Gives false both for a handle past the pages and for one on a page whose word was never set;
// `word` is 0 in the second case if its page exists.
bool SourceMap::find(vesk_node h, std::uint32_t& word) const noexcept {
    const std::size_t page = h >> kPageBits;
    if (page >= pages_.size() || !pages_[page]) return false;
    word = pages_[page][h & ((1u << kPageBits) - 1)];
    return word != 0;
}

// Built by the first lookup that has to scan tokens and then reused, so even a const lookup may
// write lexer_.
TokenLexer& SourceMap::lexer() const {
    if (!lexer_) lexer_ = std::make_unique<TokenLexer>(text_);
    return *lexer_;
}

bool SourceMap::placeOf(vesk_node h, Place& place) const {
    std::uint32_t word;
    if (!find(h, word)) return false;
    // The stored offset is one too high, so that a node at offset 0 has the word 1 and 0 can mean
    // no node.
    place.begin = (word & kOffset) - 1;
    place.keyed = word & kKeyed;
    // The builder's constructor places node 1 at offset 0; it spans the whole text, whatever its
    // first byte is.
    if (h == 1) {
        place.end = text_.size();
    } else if (word & kRow) {
        // A row ends with its line's last cell: a line break or a bracket
        // ends the cells.
        place.end = place.begin;
        // For a row of cells a and b the end moves past a, then past b, and stays there when a
        // line break comes next, so blanks after the last cell are left out.
        for (std::uint64_t p = place.begin;;) {
            const Span t = lexer().tokenAt(p);
            if (t.begin == t.end) break;
            const char c = text_[t.begin];
            if (isLineBreak(c) || c == ']' || c == '}') break;
            place.end = p = t.end;
        }
    } else if (const std::uint64_t value = valueBegin(place); text_[value] == '{' || text_[value] == '[') {
        const auto it = std::lower_bound(ends_.begin(), ends_.end(), h,
                                         [](const End& e, vesk_node n) { return e.node < n; });
        // A container with no recorded end covers its opening bracket alone.
        place.end = it != ends_.end() && it->node == h ? it->end : value + 1;
    } else {
        place.end = lexer().tokenAt(value).end;
    }
    return true;
}

// Expects only p.begin and p.keyed to be set, since placeOf calls it before the end is known.
std::uint64_t SourceMap::valueBegin(const Place& p) const {
    if (!p.keyed) return p.begin;
    const Span key = lexer().tokenAt(p.begin);
    const Span next = lexer().tokenAt(key.end);
    // A keyed row with no cells past its key has an empty value.
    if (next.begin == next.end) return next.begin;
    const char c = text_[next.begin];
    // A key followed directly by a line break or closing bracket has an empty value, put right
    // after the key rather than at that next token.
    return isLineBreak(c) || c == ']' || c == '}' ? key.end : next.begin;
}

Span SourceMap::value(vesk_node h) const {
    Place p;
    if (!placeOf(h, p)) return {};
    // With no token after the key, valueBegin may lie past the row's end; the minimum keeps the
    // span from running backwards.
    return {std::min(valueBegin(p), p.end), p.end};
}

Span SourceMap::key(vesk_node h) const {
    Place p;
    if (!placeOf(h, p)) return {};
    // An unkeyed node gives an empty span at its start, which tells where a key would go; an
    // unknown handle gives the default span.
    if (!p.keyed) return {p.begin, p.begin};
    return {p.begin, lexer().tokenAt(p.begin).end};
}

Span SourceMap::entry(vesk_node h) const {
    Place p;
    if (!placeOf(h, p)) return {};
    Span s{p.begin, p.end};
    // The node's own comment lines stand right before it, in one run.
    auto it = std::lower_bound(comments_.begin(), comments_.end(), s.begin,
                               [](const CommentLine& c, std::uint64_t at) { return c.begin < at; });
    while (it != comments_.begin()) {
        const CommentLine& c = *(it - 1);
        if (c.node != h || c.fate != CommentFate::Comment) break;
        // Trailing and carried lines are stepped over without widening the span, but do not end
        // the walk: a line of the node's own further back still moves the start.
        if (!c.trailing && !c.carried) s.begin = c.begin;
        --it;
    }
    return s;
}

// finish does not sort headers_, so this search relies on the builder's header calls having come
// in rising handle order.
Span SourceMap::header(vesk_node h) const noexcept {
    auto it = std::lower_bound(headers_.begin(), headers_.end(), h,
                               [](const Header& x, vesk_node n) { return x.table < n; });
    if (it == headers_.end() || it->table != h) return {};
    return {it->begin, it->end};
}

// A node with a header line gives that line's cells; any other gives the tokens from its place, so
// a keyed row's first cell is its key.
std::vector<Span> SourceMap::cells(vesk_node h) const {
    Span line = header(h);
    if (Place p; line.begin == line.end && placeOf(h, p)) line = {p.begin, p.end};
    std::vector<Span> found;
    if (line.begin == line.end) return found;
    for (std::uint64_t p = line.begin; p < line.end;) {
        const Span t = lexer().tokenAt(p);
        if (t.begin >= line.end) break;
        found.push_back(t);
        p = t.end;
    }
    return found;
}

// Returns indexes into comments_, in text order. The two kinds lie on opposite sides of the node's
// start: header comments after it, the node's own lines before it.
std::vector<std::size_t> SourceMap::commentsOf(vesk_node h, bool header) const {
    std::vector<std::size_t> found;
    Place p;
    if (!placeOf(h, p)) return found;
    const auto first = std::lower_bound(comments_.begin(), comments_.end(), p.begin,
                                        [](const CommentLine& c, std::uint64_t at) { return c.begin < at; });
    if (header) {
        // Inside the brackets, before the header line.
        const std::uint64_t line = SourceMap::header(h).begin;
        // Other nodes' comments in this stretch are skipped rather than ending the scan. Without a
        // header line `line` is 0 and nothing is found.
        for (auto it = first; it != comments_.end() && it->begin < line; ++it) {
            if (it->node == h && it->fate == CommentFate::HeaderComment) {
                found.push_back(static_cast<std::size_t>(it - comments_.begin()));
            }
        }
        return found;
    }
    // The run of lines bound to the node ends right before it: it was
    // taken just before the node was made.
    for (auto it = first; it != comments_.begin() && (it - 1)->node == h && (it - 1)->fate == CommentFate::Comment; --it) {
        found.push_back(static_cast<std::size_t>(it - 1 - comments_.begin()));
    }
    // The walk went backwards from the node, so the indexes are turned round into text order.
    std::reverse(found.begin(), found.end());
    return found;
}

// The span leaves out the line break, and an offset on the break belongs to the line it ends.
// Offsets past the text are clamped to its end.
Span SourceMap::lineAt(std::uint64_t offset) const noexcept {
    const std::size_t at = std::min<std::size_t>(offset, text_.size());
    std::size_t begin = at;
    while (begin > 0 && !isLineBreak(text_[begin - 1])) --begin;
    std::size_t end = at;
    while (end < text_.size() && !isLineBreak(text_[end])) ++end;
    return {begin, end};
}

Span SourceMap::lineBefore(std::uint64_t offset) const noexcept {
    std::uint64_t begin = lineAt(offset).begin;
    if (begin == 0) return {};
    // Back over the line break: CR LF is one.
    --begin;
    // In "a\r\nb", offset 3 steps back to 2, then to 1, giving the line {0, 1}. Stopping at 2
    // would give an empty line between CR and LF.
    if (text_[begin] == '\n' && begin > 0 && text_[begin - 1] == '\r') --begin;
    return lineAt(begin);
}

std::uint64_t SourceMap::nextLine(std::uint64_t offset) const noexcept {
    const Span line = lineAt(offset);
    // On the last line the break is empty, so this returns the text's size.
    return line.end + lineBreakAt(offset).size();
}

std::string_view SourceMap::lineBreakAt(std::uint64_t offset) const noexcept {
    const std::size_t end = lineAt(offset).end;
    if (end == text_.size()) return {};
    if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') return text_.substr(end, 2);
    return text_.substr(end, 1);
}

bool SourceMap::blank(Span s) const noexcept {
    for (std::uint64_t p = s.begin; p < s.end; ++p) {
        if (!isBlank(text_[p])) return false;
    }
    return true;
}

bool SourceMap::blankLine(std::uint64_t offset) const noexcept { return blank(lineAt(offset)); }

std::string_view SourceMap::indentAt(std::uint64_t offset) const noexcept {
    const Span line = lineAt(offset);
    std::uint64_t p = line.begin;
    while (p < line.end && isBlank(text_[p])) ++p;
    return text_.substr(line.begin, p - line.begin);
}

// The first break stands for the text's style: CR LF gives two bytes, a lone CR or LF one, and a
// text of one line gives an empty view.
std::string_view firstLineBreak(std::string_view text) noexcept {
    std::size_t end = 0;
    while (end < text.size() && !isLineBreak(text[end])) ++end;
    if (end == text.size()) return {};
    return text.substr(end, text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

std::string_view firstIndent(std::string_view text) noexcept {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t content = start;
        while (content < text.size() && isBlank(text[content])) ++content;
        // Lines holding only blanks don't count: in "a\n  \n\tb" the two spaces are passed over
        // and the tab is returned.
        if (content > start && content < text.size() && !isLineBreak(text[content])) {
            return text.substr(start, content - start);
        }
        while (content < text.size() && !isLineBreak(text[content])) ++content;
        start = content + 1;
    }
    return {};
}

// The builder.

SourceMapBuilder::SourceMapBuilder(std::string_view text) {
    // The builder's pointers are turned into offsets from this text, so they must all point into
    // the same bytes, and those must outlive the map.
    map_.text_ = text;
    place(1, text.data(), 0);
}

void SourceMapBuilder::place(vesk_node h, const char* begin, std::uint32_t flags) {
    const std::size_t page = h >> SourceMap::kPageBits;
    if (page >= map_.pages_.size()) map_.pages_.resize(page + 1);
    if (!map_.pages_[page]) {
        // make_unique zeroes the page, so handles on it that are never placed read as absent in
        // find.
        map_.pages_[page] = std::make_unique<std::uint32_t[]>(std::size_t{1} << SourceMap::kPageBits);
    }
    // The offset plus one must fit the kOffset bits, or it would run into the flags.
    map_.pages_[page][h & ((1u << SourceMap::kPageBits) - 1)] = (at(begin) + 1) | flags;
}

void SourceMapBuilder::comment(const char* p, const char* end, bool addsNothing) {
    // A token stands before the comment on its line when anything but
    // blanks does.
    const char* q = p;
    const char* const first = map_.text_.data();
    while (q != first && isBlank(q[-1])) --q;
    const bool trailing = q != first && !isLineBreak(q[-1]);
    CommentLine line{at(p), at(end), 0, CommentFate::Dropped, trailing, false, CommentNoteKind::EmptyFirstLine};
    // A line that adds nothing is still recorded, as dropped, but does not itself start or extend
    // the pending run.
    if (!addsNothing) {
        // Pending lines are one run: nothing else is read between them.
        if (pendingFirst_ == pendingEnd_) pendingFirst_ = map_.comments_.size();
        pendingEnd_ = map_.comments_.size() + 1;
    }
    map_.comments_.push_back(line);
}

void SourceMapBuilder::bracketLineComment(const char* p, const char* end) {
    // The index is kept until the next opened call, which gives the comment its container's
    // handle; its fate stays Dropped.
    bracketComment_ = map_.comments_.size();
    map_.comments_.push_back(
        {at(p), at(end), 0, CommentFate::Dropped, true, false, CommentNoteKind::OnBracketLine});
}

// Queues the pending run before its node has a handle. Each queued run needs one commentOf call,
// in the same order.
void SourceMapBuilder::taken() {
    if (pendingFirst_ == pendingEnd_) return;
    taken_.emplace_back(pendingFirst_, pendingEnd_);
    pendingFirst_ = pendingEnd_ = 0;
}

void SourceMapBuilder::carried() noexcept {
    // Only marks the lines: the run stays pending for a later taken or dropped.
    for (std::size_t i = pendingFirst_; i < pendingEnd_; ++i) map_.comments_[i].carried = true;
}

void SourceMapBuilder::dropped(CommentNoteKind why) {
    for (std::size_t i = pendingFirst_; i < pendingEnd_; ++i) map_.comments_[i].note = why;
    pendingFirst_ = pendingEnd_ = 0;
}

void SourceMapBuilder::commentOf(vesk_node h, bool header) {
    if (takenNext_ == taken_.size()) return;
    const auto [first, end] = taken_[takenNext_++];
    for (std::size_t i = first; i < end; ++i) {
        map_.comments_[i].node = h;
        map_.comments_[i].fate = header ? CommentFate::HeaderComment : CommentFate::Comment;
    }
    // The queue is emptied once every run is bound, so it doesn't grow with the document.
    if (takenNext_ == taken_.size()) {
        taken_.clear();
        takenNext_ = 0;
    }
}

void SourceMapBuilder::line() noexcept {
    lineCells_ = 0;
    // Remembers where this line's comments start, so that bindCells leaves earlier lines' alone;
    // call this before the line's first cell.
    lineComments_ = map_.comments_.size();
}

void SourceMapBuilder::cell(const char* p, const char* end, bool isComment) {
    if (lineCells_ == 0) lineFirst_ = at(p);
    ++lineCells_;
    lineEnd_ = at(end);
    if (isComment) {
        // The node is 0 for now, as the line's header or row call comes after its cells.
        map_.comments_.push_back(
            {at(p), at(end), 0, CommentFate::Cell, true, false, CommentNoteKind::ReadAsCell});
    }
}

void SourceMapBuilder::scalar(vesk_node h, const char* keyAt, const char* valueAt) {
    place(h, keyAt ? keyAt : valueAt, keyAt ? SourceMap::kKeyed : 0);
}

// Uses the line's first cell, so cell must have run since line. Without kRow the node ends with
// its own value, not with the line.
void SourceMapBuilder::lineItem(vesk_node h) { place(h, map_.text_.data() + lineFirst_, 0); }

void SourceMapBuilder::opened(vesk_node h, const char* keyAt, const char* bracketAt) {
    // The end is set when the container closes; until then a stand-in that
    // is not 0 marks the node as made.
    place(h, keyAt ? keyAt : bracketAt, keyAt ? SourceMap::kKeyed : 0);
    if (bracketComment_ != SIZE_MAX) {
        map_.comments_[bracketComment_].node = h;
        bracketComment_ = SIZE_MAX;
    }
}

// The end is one past the bracket, so the span includes it.
void SourceMapBuilder::closed(vesk_node h, const char* bracketAt) { map_.ends_.push_back({h, at(bracketAt) + 1}); }

void SourceMapBuilder::header(vesk_node h) {
    map_.headers_.push_back({h, lineFirst_, lineEnd_});
    bindCells(h);
}

// The comments read as cells of the current line are `h`'s; those read
// after the line are pending for what follows.
void SourceMapBuilder::bindCells(vesk_node h) noexcept {
    for (std::size_t i = lineComments_; i < map_.comments_.size(); ++i) {
        if (map_.comments_[i].fate == CommentFate::Cell) map_.comments_[i].node = h;
    }
}

void SourceMapBuilder::row(vesk_node h, bool keyed) {
    // Only the start is stored: kRow makes placeOf find the end by lexing the cells again.
    place(h, map_.text_.data() + lineFirst_, SourceMap::kRow | (keyed ? SourceMap::kKeyed : 0));
    bindCells(h);
}

SourceMap SourceMapBuilder::finish() {
    // Containers close inner first: their ends go by handle.
    std::sort(map_.ends_.begin(), map_.ends_.end(),
              [](const SourceMap::End& a, const SourceMap::End& b) { return a.node < b.node; });
    map_.ends_.shrink_to_fit();
    map_.headers_.shrink_to_fit();
    map_.comments_.shrink_to_fit();
    // Moves the map out, so the builder is finished after this call.
    return std::move(map_);
}

}  // namespace vesk
