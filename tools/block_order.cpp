/*
 * Finds the order each block's entries would take while leaving the document as it is, and can
 * also order the document itself. The constructor walks the containers, sorts a small record of
 * each block's entries and keeps the resulting positions for blocks that change. Lookups then go
 * by node handle, so they need handles of that same document, taken before orderDocument renumbers
 * them.
 */
#include "block_order.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "input.h"
#include "order/entry_order.h"
#include "order/weights.h"

namespace vesk_tool {

namespace {

// A block's entry as the library's order takes it.
struct Entry {
    std::string_view key;
    float weight;
    bool readsAsString;
    std::uint32_t position;  // in the block as it stands
};

}  // namespace

void orderDocument(vesk_doc* doc, const KeyWeights& w) {
    if (w.keys.empty()) {
        vesk_doc_order(doc);
        return;
    }
    std::vector<const char*> keys;
    for (const std::string& k : w.keys) keys.push_back(k.c_str());
    // One count covers both arrays, so the weights must be at least as many as the keys.
    vesk_doc_order_weighted(doc, keys.data(), w.weights.data(), keys.size());
}

BlockOrders::BlockOrders(const vesk_doc* doc, const KeyWeights& weights) {
    std::optional<vesk::WeightTable> table;
    if (!weights.keys.empty()) {
        std::vector<const char*> keys;
        for (const std::string& k : weights.keys) keys.push_back(k.c_str());
        table.emplace(keys.data(), weights.weights.data(), keys.size());
    }
    std::vector<Entry> entries;
    std::vector<vesk_node> stack{vesk_doc_root(doc)};
    while (!stack.empty()) {
        const vesk_node h = stack.back();
        stack.pop_back();
        const vesk_kind kind = vesk_node_kind(doc, h);
        if (kind == VESK_KIND_ARRAY) {
            for (std::uint64_t i = 0; i < vesk_array_len(doc, h); ++i) {
                const vesk_node item = vesk_array_get(doc, h, i);
                if (vesk_node_is_container(doc, item)) stack.push_back(item);
            }
        }
        // Arrays only pass their containers on to the stack; from here on, blocks alone are
        // sorted.
        if (kind != VESK_KIND_BLOCK) continue;
        const auto n = static_cast<std::uint32_t>(vesk_map_len(doc, h));
        entries.clear();
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::string_view key = viewText(vesk_map_key_at(doc, h, i));
            const bool container = vesk_node_is_container(doc, vesk_map_value_at(doc, h, i)) != 0;
            if (container) stack.push_back(vesk_map_value_at(doc, h, i));
            entries.push_back({key, table ? table->weightOf(key) : 0.0f, !container, i});
        }
        vesk::sortInDocumentOrder(entries.begin(), entries.end(), table.has_value());
        // Looks for the first entry that changed place. An empty block ends with i == n == 0 and
        // so is not recorded.
        std::uint32_t i = 0;
        while (i < n && entries[i].position == i) ++i;
        if (i == n) continue;
        // The start must be taken before this block's positions are appended. Sorted positions 1,
        // 0, 2 are all stored, but add only 2 to movedEntries_.
        moved_.push_back({h, static_cast<std::uint32_t>(positions_.size()), n});
        for (std::uint32_t j = 0; j < n; ++j) {
            positions_.push_back(entries[j].position);
            movedEntries_ += entries[j].position != j;
        }
    }
    // The walk meets blocks in stack order, while of() searches by handle. Sorting leaves
    // positions_ valid, since each record carries its own start.
    std::sort(moved_.begin(), moved_.end(), [](const Moved& a, const Moved& b) { return a.block < b.block; });
    // The room left by growing is given back for the plan to use.
    moved_.shrink_to_fit();
    positions_.shrink_to_fit();
}

std::span<const std::uint32_t> BlockOrders::of(vesk_node block) const {
    const auto it = std::lower_bound(moved_.begin(), moved_.end(), block,
                                     [](const Moved& m, vesk_node h) { return m.block < h; });
    // The search stops at the first handle not below the one asked for: with 4 and 9 recorded, 6
    // lands on 9 and gives an empty span.
    if (it == moved_.end() || it->block != block) return {};
    return std::span<const std::uint32_t>(positions_).subspan(it->begin, it->count);
}

}  // namespace vesk_tool
