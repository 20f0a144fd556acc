#include "sorted_text.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "entry_lines.h"
#include "input.h"
#include "mapped_source.h"
#include "node_copy.h"
#include "render.h"

namespace vesk_tool {

using vesk::CommentLine;
using vesk::Span;

namespace {

bool isContainer(const vesk_doc* doc, vesk_node h) { return vesk_node_is_container(doc, h) != 0; }

class Sorter {
public:
    // Room for every slot, so that the moves never grow past them: a block
    // written in canonical form takes one move in place of its slots.
    explicit Sorter(const SortInput& in) : in_(in) { moves_.reserve(in.orders.movedEntries()); }

    // Finds the moves, walking the document; false when a block could not
    // be written (reported).
    bool plan() {
        const vesk_doc* doc = in_.doc;
        std::vector<vesk_node> stack{vesk_doc_root(doc)};
        while (!stack.empty()) {
            const vesk_node h = stack.back();
            stack.pop_back();
            const vesk_kind kind = vesk_node_kind(doc, h);
            if (kind == VESK_KIND_BLOCK && !block(h, stack)) return false;
            if (kind != VESK_KIND_ARRAY) continue;
            for (std::uint64_t i = 0; i < vesk_array_len(doc, h); ++i) {
                const vesk_node item = vesk_array_get(doc, h, i);
                if (isContainer(doc, item)) stack.push_back(item);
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

    SortPlan result() { return {std::move(moves_), std::move(canonical_)}; }

private:
    // Plans the moves of block `h`, and queues the containers below it
    // unless it is written in canonical form.
    bool block(vesk_node h, std::vector<vesk_node>& stack) {
        const vesk_doc* doc = in_.doc;
        const std::uint64_t n = vesk_map_len(doc, h);
        const std::span<const std::uint32_t> order = in_.orders.of(h);
        if (!order.empty()) {
            std::vector<EntryLines> lines(n);
            for (std::uint64_t i = 0; i < n; ++i) {
                lines[i] = entryLines(in_.map, vesk_map_value_at(doc, h, i));
                if (!lines[i].own) return canonical(h);
            }
            slots(order, lines);
        }
        for (std::uint64_t i = 0; i < n; ++i) {
            const vesk_node child = vesk_map_value_at(doc, h, i);
            if (isContainer(doc, child)) stack.push_back(child);
        }
        return true;
    }

    // Slot i, the lines of entry i, takes the lines of entry order[i]; a
    // slot that keeps its own entry is no move.
    void slots(std::span<const std::uint32_t> order, const std::vector<EntryLines>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (order[i] == i) continue;
            // The last line's break stays with the slot, so that a last line
            // without one stays last.
            moves_.push_back({static_cast<std::uint32_t>(lines[i].begin), static_cast<std::uint32_t>(lines[i].lastLineEnd),
                              static_cast<std::uint32_t>(lines[order[i]].begin), 1});
        }
    }

    // The block's value gives way to the block in canonical form, in its
    // new order, with the comment on its opening bracket's line kept there.
    bool canonical(vesk_node h) {
        const vesk::SourceMap& map = in_.map;
        const Span value = map.value(h);
        const bool root = h == vesk_doc_root(in_.doc);
        std::string_view lineBreak = map.lineBreakAt(value.begin);
        if (lineBreak.empty()) lineBreak = map.lineBreakAt(0);
        if (lineBreak.empty()) lineBreak = "\n";
        const Doc ordered = orderedCopy(h, root);
        const vesk_node node = vesk_doc_root(ordered.get());
        std::optional<std::string> text =
            renderInPlace(ordered.get(), root ? node : vesk_map_value_at(ordered.get(), node, 0), in_.indent,
                          map.indentAt(value.begin), lineBreak, in_.name);
        if (!text) return false;
        if (root) text->append(placeLines(in_.tail, "", lineBreak));
        const CommentLine* c = root ? nullptr : bracketLineComment(h);
        if (c) text->insert(1, map.text().substr(value.begin + 1, c->end - value.begin - 1));
        noted_.push_back(value.begin);
        moves_.push_back({static_cast<std::uint32_t>(value.begin), static_cast<std::uint32_t>(value.end),
                          static_cast<std::uint32_t>(canonical_.size()), 0});
        canonical_.push_back(std::move(*text));
        return true;
    }

    // A copy of block `h`, with everything below it, comments included, in
    // the new order, in a document of its own: as its root for the root,
    // else as the value of its root's one entry.
    Doc orderedCopy(vesk_node h, bool root) const {
        Doc copy(vesk_doc_new());
        if (!copy) throw std::bad_alloc();
        const vesk_node to = vesk_doc_root(copy.get());
        const auto add = [&](vesk_str key, vesk_node from) {
            const vesk_node node = copyNode(in_.doc, from, copy.get());
            if (node == 0 || vesk_map_set(copy.get(), to, key.ptr, key.len, node) != VESK_OK) throw std::bad_alloc();
        };
        if (root) {
            for (std::uint64_t i = 0; i < vesk_map_len(in_.doc, h); ++i) {
                add(vesk_map_key_at(in_.doc, h, i), vesk_map_value_at(in_.doc, h, i));
            }
        } else {
            add(vesk_str{"v", 1}, h);
        }
        orderDocument(copy.get(), in_.weights);
        return copy;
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

    const SortInput& in_;
    std::vector<Move> moves_;
    std::vector<std::string> canonical_;  // the blocks written in canonical form
    std::vector<std::uint64_t> noted_;  // the values of the blocks written in canonical form
};

// For each move (sorted), the index of the first move past those nested in
// it.
std::vector<std::uint32_t> pastNested(const std::vector<Move>& moves) {
    std::vector<std::uint32_t> past(moves.size(), static_cast<std::uint32_t>(moves.size()));
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        while (!open.empty() && moves[open.back()].end <= moves[i].begin) {
            past[open.back()] = i;
            open.pop_back();
        }
        open.push_back(i);
    }
    return past;
}

// The index of the slot that starts at `begin` among the sorted moves (no
// two moves start at one offset: a slot starts a line, a block's value
// after its key).
std::size_t indexOfSlot(const std::vector<Move>& moves, std::uint64_t begin) {
    const auto it = std::lower_bound(moves.begin(), moves.end(), begin,
                                     [](const Move& m, std::uint64_t at) { return m.begin < at; });
    return static_cast<std::size_t>(it - moves.begin());
}

}  // namespace

std::optional<SortPlan> planSort(const SortInput& input) {
    Sorter sorter(input);
    if (!sorter.plan()) return std::nullopt;
    sorter.reportCanonical();
    return sorter.result();
}

std::string sortedText(std::string_view text, SortPlan plan) {
    std::vector<Move>& moves = plan.moves;
    // By start, the wider first: one comparison of a number each.
    const auto rank = [](const Move& m) { return std::uint64_t{m.begin} << 32 | static_cast<std::uint32_t>(~m.end); };
    std::sort(moves.begin(), moves.end(), [&](const Move& a, const Move& b) { return rank(a) < rank(b); });
    const std::vector<std::uint32_t> past = pastNested(moves);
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
        if (f.next == moves.size() || moves[f.next].begin >= f.end) {
            out.append(text.substr(f.at, f.end - f.at));
            stack.pop_back();
            continue;
        }
        const std::size_t i = f.next;
        const Move& m = moves[i];
        out.append(text.substr(f.at, m.begin - f.at));
        f.at = m.end;
        f.next = past[i];
        if (!m.slot) {
            out += plan.canonical[m.from];
            continue;
        }
        const std::size_t from = indexOfSlot(moves, m.from);
        stack.push_back({moves[from].begin, moves[from].end, from + 1});
    }
    return out;
}

}  // namespace vesk_tool
