#include "text/source_map.h"

#include <algorithm>

#include "text/byte_classes.h"
#include "text/store_reader.h"

namespace vesk {

namespace {

bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }

}  // namespace

Span SourceMap::value(vesk_node h) const noexcept {
    if (!has(h)) return {};
    return {nodes_[h].valueBegin, nodes_[h].end};
}

Span SourceMap::key(vesk_node h) const noexcept {
    if (!has(h)) return {};
    const NodeSpans& n = nodes_[h];
    if (n.begin == n.valueBegin) return {n.valueBegin, n.valueBegin};
    // The key's token ends where the blanks before the value start: no
    // token ends in a blank.
    std::uint64_t end = n.valueBegin;
    while (end > n.begin && isBlank(text_[end - 1])) --end;
    return {n.begin, end};
}

Span SourceMap::entry(vesk_node h) const noexcept {
    if (!has(h)) return {};
    Span s{nodes_[h].begin, nodes_[h].end};
    // The node's own comment lines stand right before it, in one run.
    auto it = std::lower_bound(comments_.begin(), comments_.end(), s.begin,
                               [](const CommentLine& c, std::uint64_t at) { return c.begin < at; });
    while (it != comments_.begin()) {
        const CommentLine& c = *(it - 1);
        if (c.node != h || c.fate != CommentFate::Comment) break;
        if (!c.trailing && !c.carried) s.begin = c.begin;
        --it;
    }
    return s;
}

Span SourceMap::header(vesk_node h) const noexcept {
    auto it = std::lower_bound(headers_.begin(), headers_.end(), h,
                               [](const Header& x, vesk_node n) { return x.table < n; });
    if (it == headers_.end() || it->table != h) return {};
    return {it->begin, it->end};
}

std::vector<Span> SourceMap::cells(vesk_node h) const {
    Span line = header(h);
    if (line.begin == line.end && has(h)) line = {nodes_[h].begin, nodes_[h].end};
    std::vector<Span> found;
    if (line.begin == line.end) return found;
    TokenLexer lexer(text_);
    for (std::uint64_t p = line.begin; p < line.end;) {
        const Span t = lexer.tokenAt(p);
        if (t.begin >= line.end) break;
        found.push_back(t);
        p = t.end;
    }
    return found;
}

std::vector<std::size_t> SourceMap::commentsOf(vesk_node h, bool header) const {
    const CommentFate fate = header ? CommentFate::HeaderComment : CommentFate::Comment;
    std::vector<std::size_t> found;
    if (!has(h)) return found;
    // A node's comments stand before its end; the run bound to it is the
    // last run of lines with its handle.
    auto it = std::lower_bound(comments_.begin(), comments_.end(), nodes_[h].end,
                               [](const CommentLine& c, std::uint64_t at) { return c.begin < at; });
    while (it != comments_.begin()) {
        --it;
        if (it->node == h && it->fate == fate) {
            found.push_back(static_cast<std::size_t>(it - comments_.begin()));
        } else if (!found.empty()) {
            break;
        }
    }
    std::reverse(found.begin(), found.end());
    return found;
}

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
    if (text_[begin] == '\n' && begin > 0 && text_[begin - 1] == '\r') --begin;
    return lineAt(begin);
}

std::uint64_t SourceMap::nextLine(std::uint64_t offset) const noexcept {
    const Span line = lineAt(offset);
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

// The builder.

SourceMapBuilder::SourceMapBuilder(std::string_view text) {
    map_.text_ = text;
    spansOf(1) = {0, 0, static_cast<std::uint32_t>(text.size())};
}

SourceMap::NodeSpans& SourceMapBuilder::spansOf(vesk_node h) {
    if (h >= map_.nodes_.size()) map_.nodes_.resize(std::max<std::size_t>(h + 1, map_.nodes_.size() * 2));
    return map_.nodes_[h];
}

void SourceMapBuilder::comment(const char* p, const char* end, bool addsNothing) {
    // A token stands before the comment on its line when anything but
    // blanks does.
    const char* q = p;
    const char* const first = map_.text_.data();
    while (q != first && isBlank(q[-1])) --q;
    const bool trailing = q != first && !isLineBreak(q[-1]);
    CommentLine line{at(p), at(end), 0, CommentFate::Dropped, trailing, false, CommentNoteKind::EmptyFirstLine};
    if (!addsNothing) {
        // Pending lines are one run: nothing else is read between them.
        if (pendingFirst_ == pendingEnd_) pendingFirst_ = map_.comments_.size();
        pendingEnd_ = map_.comments_.size() + 1;
    }
    map_.comments_.push_back(line);
}

void SourceMapBuilder::bracketLineComment(const char* p, const char* end) {
    bracketComment_ = map_.comments_.size();
    map_.comments_.push_back(
        {at(p), at(end), 0, CommentFate::Dropped, true, false, CommentNoteKind::OnBracketLine});
}

void SourceMapBuilder::taken() {
    if (pendingFirst_ == pendingEnd_) return;
    taken_.emplace_back(pendingFirst_, pendingEnd_);
    pendingFirst_ = pendingEnd_ = 0;
}

void SourceMapBuilder::carried() noexcept {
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
    if (takenNext_ == taken_.size()) {
        taken_.clear();
        takenNext_ = 0;
    }
}

void SourceMapBuilder::line() noexcept {
    lineCells_ = 0;
    lineComments_ = map_.comments_.size();
}

void SourceMapBuilder::cell(const char* p, const char* end, bool isComment) {
    if (lineCells_ == 0) lineFirst_ = at(p);
    if (lineCells_ == 1) secondCell_ = at(p);
    ++lineCells_;
    lineEnd_ = at(end);
    if (isComment) {
        map_.comments_.push_back(
            {at(p), at(end), 0, CommentFate::Cell, true, false, CommentNoteKind::ReadAsCell});
    }
}

void SourceMapBuilder::scalar(vesk_node h, const char* keyAt, const char* valueAt, const char* end) {
    spansOf(h) = {at(keyAt ? keyAt : valueAt), at(valueAt), at(end)};
}

void SourceMapBuilder::lineItem(vesk_node h) { spansOf(h) = {lineFirst_, lineFirst_, lineEnd_}; }

void SourceMapBuilder::opened(vesk_node h, const char* keyAt, const char* bracketAt) {
    // The end is set when the container closes; until then a stand-in that
    // is not 0 marks the node as made.
    spansOf(h) = {at(keyAt ? keyAt : bracketAt), at(bracketAt), at(bracketAt) + 1};
    if (bracketComment_ != SIZE_MAX) {
        map_.comments_[bracketComment_].node = h;
        bracketComment_ = SIZE_MAX;
    }
}

void SourceMapBuilder::closed(vesk_node h, const char* bracketAt) { spansOf(h).end = at(bracketAt) + 1; }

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
    const std::uint32_t values = !keyed ? lineFirst_ : lineCells_ > 1 ? secondCell_ : lineEnd_;
    spansOf(h) = {lineFirst_, values, lineEnd_};
    bindCells(h);
}

SourceMap SourceMapBuilder::finish() {
    map_.nodes_.shrink_to_fit();
    map_.headers_.shrink_to_fit();
    map_.comments_.shrink_to_fit();
    return std::move(map_);
}

}  // namespace vesk
