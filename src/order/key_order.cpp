#include "order/key_order.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vesk {

namespace {

// Unsigned bytes, a prefix before the longer key: what string_view's
// comparison does for char.
bool keyLess(std::string_view a, std::string_view b) noexcept { return a < b; }

void sortEntries(Entries& map, const WeightTable* weights) noexcept {
    auto& entries = map.entries();
    using Entry = Entries::Entry;
    if (weights) {
        std::stable_sort(entries.begin(), entries.end(), [weights](const Entry& x, const Entry& y) {
            return weights->weightOf(x.first) < weights->weightOf(y.first);
        });
    } else {
        // Keys within a block are unique: no two entries tie.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& x, const Entry& y) { return keyLess(x.first, y.first); });
    }
    map.reindex();
}

}  // namespace

// Collects every block below the start first, then sorts them: a block's
// order depends on its own keys only, and collecting first means that running
// out of memory leaves everything as it was.
void orderSubtree(NodeStore& store, vesk_node h, const WeightTable* weights) {
    std::vector<Entries*> blocks;
    std::vector<vesk_node> pending{h};
    while (!pending.empty()) {
        const vesk_node cur = pending.back();
        pending.pop_back();
        NodeSlot* s = store.slotAt(cur);
        if (!s) continue;
        if (s->kind == VESK_KIND_BLOCK) {
            blocks.push_back(entriesOf(*s));
            for (const auto& entry : *entriesOf(*s)) {
                if (store.owns(cur, entry.second)) pending.push_back(entry.second);
            }
        } else if (s->kind == VESK_KIND_ARRAY) {
            for (vesk_node item : *itemsOf(*s)) {
                if (store.owns(cur, item)) pending.push_back(item);
            }
        }
    }
    for (auto* entries : blocks) sortEntries(*entries, weights);
}

}  // namespace vesk
