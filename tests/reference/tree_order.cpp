#include "reference/tree_order.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vesk {

namespace {

// Unsigned bytes, a prefix before the longer key: what string_view's
// comparison does for char.
bool keyLess(std::string_view a, std::string_view b) noexcept { return a < b; }

bool isString(const ValuePtr& v) noexcept { return v && v->kind() == VeskValue::String; }

void sortBlock(Block& block, const WeightTable* weights) noexcept {
    auto& entries = block.entries();
    using Entry = Block::Entry;
    if (weights) {
        std::stable_sort(entries.begin(), entries.end(), [weights](const Entry& x, const Entry& y) {
            const float wx = weights->weightOf(x.first);
            const float wy = weights->weightOf(y.first);
            if (wx != wy) return wx > wy;
            return keyLess(x.first, y.first);
        });
    } else {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
            const bool sx = isString(x.second);
            const bool sy = isString(y.second);
            if (sx != sy) return sx;
            return keyLess(x.first, y.first);
        });
    }
    block.reindex();
}

}  // namespace

// Collects every block first, then sorts them: a block's order depends on its
// own keys only, and collecting first means that running out of memory leaves
// everything as it was.
void orderTree(Block& root, const WeightTable* weights) {
    std::vector<Block*> blocks{&root};
    std::vector<const ValuePtr*> pending;
    for (auto& entry : root) pending.push_back(&entry.second);
    while (!pending.empty()) {
        VeskValue* v = pending.back()->get();
        pending.pop_back();
        if (!v) continue;
        if (Block* b = std::get_if<Block>(&v->value)) {
            blocks.push_back(b);
            for (auto& entry : *b) pending.push_back(&entry.second);
        } else if (Array* a = std::get_if<Array>(&v->value)) {
            for (auto& item : a->items) pending.push_back(&item);
        }
    }
    for (Block* b : blocks) sortBlock(*b, weights);
}

}  // namespace vesk
