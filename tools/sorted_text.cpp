#include "sorted_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "entry_lines.h"
#include "input.h"
#include "mapped_source.h"
#include "render.h"

namespace vesk_tool {

using vesk::CommentLine;
using vesk::Span;

namespace {

// Bytes [begin, end) of the text give way: a slot (the lines of an entry of
// a reordered block, without the last line's break) to the bytes of the
// slot that starts at `from`, or a block written in canonical form to the
// canonical text numbered `from`. Moves nest: a slot holds the moves of
// the blocks inside it. Small, as a sort moves them: with their texts in
// them, sorting took a third of the instructions of sorting a 4 MB file.
struct Move {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    bool slot = false;
    std::uint64_t from = 0;
};

bool isContainer(const vesk_doc* doc, vesk_node h) { return vesk_node_is_container(doc, h) != 0; }

class Sorter {
public:
    explicit Sorter(const SortInput& in) : in_(in) {}

    // Finds the moves, walking the two documents side by side; false when
    // a block could not be written (reported).
    bool plan() {
        std::vector<std::pair<vesk_node, vesk_node>> stack{{vesk_doc_root(in_.original), vesk_doc_root(in_.ordered)}};
        while (!stack.empty()) {
            const auto [was, now] = stack.back();
            stack.pop_back();
            const vesk_kind kind = vesk_node_kind(in_.ordered, now);
            if (kind == VESK_KIND_BLOCK && !block(was, now, stack)) return false;
            if (kind != VESK_KIND_ARRAY) continue;
            // Lists keep their order: item for item.
            for (std::uint64_t i = 0; i < vesk_array_len(in_.ordered, now); ++i) {
                const vesk_node item = vesk_array_get(in_.ordered, now, i);
                if (isContainer(in_.ordered, item)) stack.emplace_back(vesk_array_get(in_.original, was, i), item);
            }
        }
        return true;
    }

    // Notes the blocks written in canonical form, with their lines.
    void reportCanonical() {
        std::sort(noted_.begin(), noted_.end());
        for (const unsigned line : lineNumbersOf(in_.map, noted_)) {
            reportNote(in_.name, line, "the block is written in canonical form, since its entries share lines");
        }
    }

    // The text with every move made.
    std::string write() {
        std::sort(moves_.begin(), moves_.end(), [](const Move& a, const Move& b) {
            return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
        });
        const std::vector<std::size_t> past = pastNested();
        const std::string_view text = in_.map.text();
        std::string out;
        out.reserve(text.size() + text.size() / 8);
        // Ranges of the text being copied: where the copy stands, where it
        // ends, and the first move it has not yet met.
        struct Frame {
            std::uint64_t at, end;
            std::size_t next;
        };
        std::vector<Frame> stack{{0, text.size(), 0}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == moves_.size() || moves_[f.next].begin >= f.end) {
                out.append(text.substr(f.at, f.end - f.at));
                stack.pop_back();
                continue;
            }
            const std::size_t i = f.next;
            const Move& m = moves_[i];
            out.append(text.substr(f.at, m.begin - f.at));
            f.at = m.end;
            f.next = past[i];
            if (!m.slot) {
                out += canonical_[m.from];
                continue;
            }
            const std::size_t from = indexOfSlot(m.from);
            stack.push_back({moves_[from].begin, moves_[from].end, from + 1});
        }
        return out;
    }

private:
    // Orders the block `was` of the original document as `now` of the
    // ordered one, and queues the pairs of containers below it.
    bool block(vesk_node was, vesk_node now, std::vector<std::pair<vesk_node, vesk_node>>& stack) {
        const std::uint64_t n = vesk_map_len(in_.ordered, now);
        // The original's entries in their order, and in the new one.
        std::vector<vesk_node> before(n), after(n);
        bool moved = false;
        for (std::uint64_t i = 0; i < n; ++i) {
            before[i] = vesk_map_value_at(in_.original, was, i);
            const vesk_str key = vesk_map_key_at(in_.ordered, now, i);
            after[i] = vesk_map_get(in_.original, was, key.ptr, key.len);
            moved = moved || after[i] != before[i];
        }
        if (moved) {
            std::vector<EntryLines> lines(n);
            bool own = true;
            for (std::uint64_t i = 0; i < n; ++i) {
                lines[i] = entryLines(in_.map, before[i]);
                own = own && lines[i].own;
            }
            if (!own) return canonical(was, now);
            slots(before, after, lines);
        }
        for (std::uint64_t i = 0; i < n; ++i) {
            const vesk_node child = vesk_map_value_at(in_.ordered, now, i);
            if (isContainer(in_.ordered, child)) stack.emplace_back(after[i], child);
        }
        return true;
    }

    // Slot i, the lines of before[i], takes the lines of after[i].
    void slots(const std::vector<vesk_node>& before, const std::vector<vesk_node>& after,
               const std::vector<EntryLines>& lines) {
        std::vector<std::pair<vesk_node, std::uint64_t>> starts(before.size());
        for (std::size_t i = 0; i < before.size(); ++i) starts[i] = {before[i], lines[i].begin};
        std::sort(starts.begin(), starts.end());
        for (std::size_t i = 0; i < before.size(); ++i) {
            const auto from = std::lower_bound(starts.begin(), starts.end(), std::make_pair(after[i], std::uint64_t{0}));
            // The last line's break stays with the slot, so that a last line
            // without one stays last.
            const std::uint64_t end = in_.map.lineAt(in_.map.entry(before[i]).end).end;
            moves_.push_back({lines[i].begin, end, true, from->second});
        }
    }

    // The block's value gives way to the ordered block in canonical form,
    // with the comment on its opening bracket's line kept there.
    bool canonical(vesk_node was, vesk_node now) {
        const vesk::SourceMap& map = in_.map;
        const Span value = map.value(was);
        const bool root = was == vesk_doc_root(in_.original);
        std::string_view lineBreak = map.lineBreakAt(value.begin);
        if (lineBreak.empty()) lineBreak = map.lineBreakAt(0);
        if (lineBreak.empty()) lineBreak = "\n";
        std::optional<std::string> text =
            renderInPlace(in_.ordered, now, in_.indent, map.indentAt(value.begin), lineBreak, in_.name);
        if (!text) return false;
        if (root) text->append(placeLines(in_.tail, "", lineBreak));
        const CommentLine* c = root ? nullptr : bracketLineComment(was);
        if (c) text->insert(1, map.text().substr(value.begin + 1, c->end - value.begin - 1));
        noted_.push_back(value.begin);
        moves_.push_back({value.begin, value.end, false, canonical_.size()});
        canonical_.push_back(std::move(*text));
        return true;
    }

    // The comment that stands alone after the opening bracket of the
    // container `h` on its line, if there is one.
    const CommentLine* bracketLineComment(vesk_node h) const {
        const vesk::SourceMap& map = in_.map;
        const std::uint64_t bracket = map.value(h).begin;
        const auto& comments = map.comments();
        const auto it = std::lower_bound(comments.begin(), comments.end(), bracket,
                                         [](const CommentLine& c, std::uint64_t at) { return c.begin < at; });
        if (it == comments.end() || it->begin >= map.lineAt(bracket).end || !map.blank({bracket + 1, it->begin})) {
            return nullptr;
        }
        return &*it;
    }

    // For each move (sorted), the index of the first move past those
    // nested in it.
    std::vector<std::size_t> pastNested() const {
        std::vector<std::size_t> past(moves_.size(), moves_.size());
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < moves_.size(); ++i) {
            while (!open.empty() && moves_[open.back()].end <= moves_[i].begin) {
                past[open.back()] = i;
                open.pop_back();
            }
            open.push_back(i);
        }
        return past;
    }

    // The index of the slot that starts at `begin` (no two moves start at
    // one offset: a slot starts a line, a block's value after its key).
    std::size_t indexOfSlot(std::uint64_t begin) const {
        const auto it = std::lower_bound(moves_.begin(), moves_.end(), begin,
                                         [](const Move& m, std::uint64_t at) { return m.begin < at; });
        return static_cast<std::size_t>(it - moves_.begin());
    }

    const SortInput& in_;
    std::vector<Move> moves_;
    std::vector<std::string> canonical_;  // the blocks written in canonical form
    std::vector<std::uint64_t> noted_;  // the values of the blocks written in canonical form
};

}  // namespace

std::optional<std::string> sortedText(const SortInput& input) {
    Sorter sorter(input);
    if (!sorter.plan()) return std::nullopt;
    sorter.reportCanonical();
    return sorter.write();
}

}  // namespace vesk_tool
