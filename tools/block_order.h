// The order `vesk sort` gives the entries of each block of a document,
// found without ordering the document: the library orders a block's keys
// by those keys, their values' kinds (strings before containers) and the
// weights alone, so each block's entries are sorted by the library's own
// rule for whole-document ordering (order/entry_order.h, with its weight
// table), which stays the one place that rule is kept. The document keeps
// its handles, which are its source map's, and no second document of its
// size is held. (Ordering each block's keys in a small document of their
// own, through the C interface, took 18% of the instructions of sorting a
// 4 MB file.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vesk.h"

namespace vesk_tool {

// The --weight pairs, as vesk_doc_order_weighted takes them; none orders
// as vesk_doc_order does.
struct KeyWeights {
    std::vector<std::string> keys;
    std::vector<float> weights;
};

// Orders the whole document with the weights (vesk_doc_order or
// vesk_doc_order_weighted), renumbering its handles.
void orderDocument(vesk_doc* doc, const KeyWeights& weights);

// For each block of a document whose entries the order moves, where its
// entries stood, in their new order. Holds 4 bytes an entry of such a
// block and 12 a block; views nothing of the document.
class BlockOrders {
public:
    // Orders the entries of every block of `doc`; their keys are viewed
    // only during the call. Throws std::bad_alloc. Walks with a work stack.
    BlockOrders(const vesk_doc* doc, const KeyWeights& weights);

    // The positions in block `block` of its entries, in their new order;
    // empty when the order keeps them where they stand. Valid while this
    // object lives.
    std::span<const std::uint32_t> of(vesk_node block) const;

    // How many entries change places: the slots a sort moves.
    std::size_t movedEntries() const { return movedEntries_; }

private:
    struct Moved {
        vesk_node block;
        std::uint32_t begin;  // into positions_
        std::uint32_t count;
    };
    std::vector<Moved> moved_;  // by block, ascending
    std::vector<std::uint32_t> positions_;
    std::size_t movedEntries_ = 0;
};

}  // namespace vesk_tool
