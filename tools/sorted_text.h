// The text of a document with the entries of its blocks moved into the
// order `vesk sort` gives them (block_order.h), and every other byte kept:
// how `vesk sort` orders a file without rewriting it. Planned while the
// map and the document are held, written from the text alone once they
// are let go of.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "block_order.h"
#include "text/source_map.h"
#include "vesk.h"

namespace vesk_tool {

// What is needed to plan the sort of a text: its map, the document read
// from it (whose handles are the map's, with its comments given places as
// comment_places.h does), and the new order of its blocks.
struct SortInput {
    const vesk::SourceMap& map;
    const vesk_doc* doc;
    const BlockOrders& orders;
    const KeyWeights& weights;   // to order the blocks written in canonical form
    std::string_view indent;     // the unit of blocks written in canonical form
    std::string_view tail;       // what the canonical form writes after the document (CommentPlaces::tail)
    std::string_view name;       // for messages
};

// Bytes [begin, end) of the text give way: a slot (the lines of an entry of
// a reordered block, without the last line's break) to the bytes of the
// slot that starts at `from`, or a block written in canonical form to the
// canonical text numbered `from`. Moves nest: a slot holds the moves of
// the blocks inside it. Small, as a sort moves them: with their texts in
// them, sorting took a third of the instructions of sorting a 4 MB file,
// and at 32 bytes each they held 1.5 times the file's size. Offsets fit in
// 31 bits, as a mapped text is under 1 GiB.
struct Move {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t from : 31 = 0;
    std::uint32_t slot : 1 = 0;
};

// The moves that sort a text, and the blocks written in canonical form;
// views nothing, so it outlives the map and the document.
struct SortPlan {
    std::vector<Move> moves;
    std::vector<std::string> canonical;
};

// Plans the moves: each entry of a block whose order changes, with its own
// lines (entry_lines.h), goes into the slot of the entry that held its new
// position, and the lines between slots stay; the blocks nested in an
// entry are sorted in turn. A block whose entries share lines (two on one
// line, one on a bracket's line) is written in canonical form instead,
// with a note on standard error naming its line. Nullopt when that writing
// fails (reported). Walks with work stacks, so deep nesting needs no deep
// recursion. Throws std::bad_alloc.
std::optional<SortPlan> planSort(const SortInput& input);

// The text with every move of the plan made: `text` must be the map's
// text the plan was made from. Throws std::bad_alloc.
std::string sortedText(std::string_view text, SortPlan plan);

}  // namespace vesk_tool
