#include "block_order.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "input.h"

namespace vesk_tool {

namespace {

// Blocks are ordered this many entries at a time: a small document each,
// so that the documents made and freed cost little next to the entries.
constexpr std::size_t kBatchEntries = 4096;

vesk_node made(vesk_node h) {
    if (h == 0) throw std::bad_alloc();
    return h;
}

void check(vesk_status status) {
    if (status != VESK_OK) throw std::bad_alloc();
}

// The name of the i-th block of a batch in its small document.
std::string nameOf(std::size_t i) { return std::to_string(i); }

}  // namespace

void orderDocument(vesk_doc* doc, const KeyWeights& w) {
    if (w.keys.empty()) {
        vesk_doc_order(doc);
        return;
    }
    std::vector<const char*> keys;
    for (const std::string& k : w.keys) keys.push_back(k.c_str());
    vesk_doc_order_weighted(doc, keys.data(), w.weights.data(), keys.size());
}

BlockOrders::BlockOrders(const vesk_doc* doc, const KeyWeights& weights) {
    std::vector<vesk_node> batch;
    std::size_t batchEntries = 0;
    // Each block of the batch becomes an entry of a small document's root,
    // its keys entries of that: a string for a value that reads as one, an
    // empty block for a container, as the order tells them apart.
    const auto orderBatch = [&] {
        const Doc small(vesk_doc_new());
        if (!small) throw std::bad_alloc();
        for (std::size_t b = 0; b < batch.size(); ++b) {
            const vesk_node keys = made(vesk_new_block(small.get()));
            for (std::uint64_t i = 0; i < vesk_map_len(doc, batch[b]); ++i) {
                const vesk_str key = vesk_map_key_at(doc, batch[b], i);
                const bool container = vesk_node_is_container(doc, vesk_map_value_at(doc, batch[b], i)) != 0;
                const vesk_node value = made(container ? vesk_new_block(small.get()) : vesk_new_string(small.get(), "", 0));
                check(vesk_map_set(small.get(), keys, key.ptr, key.len, value));
            }
            const std::string name = nameOf(b);
            check(vesk_map_set(small.get(), vesk_doc_root(small.get()), name.data(), name.size(), keys));
        }
        orderDocument(small.get(), weights);
        const vesk_node root = vesk_doc_root(small.get());
        // Where each entry stood, found by its handle in the document.
        std::vector<std::pair<vesk_node, std::uint32_t>> stood;
        for (std::size_t b = 0; b < batch.size(); ++b) {
            const std::string name = nameOf(b);
            const vesk_node keys = vesk_map_get(small.get(), root, name.data(), name.size());
            const auto n = static_cast<std::uint32_t>(vesk_map_len(doc, batch[b]));
            stood.resize(n);
            for (std::uint32_t i = 0; i < n; ++i) stood[i] = {vesk_map_value_at(doc, batch[b], i), i};
            std::sort(stood.begin(), stood.end());
            const auto begin = static_cast<std::uint32_t>(positions_.size());
            bool moved = false;
            for (std::uint32_t i = 0; i < n; ++i) {
                const vesk_str key = vesk_map_key_at(small.get(), keys, i);
                const vesk_node h = vesk_map_get(doc, batch[b], key.ptr, key.len);
                const auto it = std::lower_bound(stood.begin(), stood.end(), std::make_pair(h, std::uint32_t{0}));
                positions_.push_back(it->second);
                moved = moved || it->second != i;
            }
            if (moved) {
                moved_.push_back({batch[b], begin, n});
            } else {
                positions_.resize(begin);
            }
        }
        batch.clear();
        batchEntries = 0;
    };
    std::vector<vesk_node> stack{vesk_doc_root(doc)};
    while (!stack.empty()) {
        const vesk_node h = stack.back();
        stack.pop_back();
        const vesk_kind kind = vesk_node_kind(doc, h);
        if (kind == VESK_KIND_BLOCK) {
            const std::uint64_t n = vesk_map_len(doc, h);
            for (std::uint64_t i = 0; i < n; ++i) {
                const vesk_node child = vesk_map_value_at(doc, h, i);
                if (vesk_node_is_container(doc, child)) stack.push_back(child);
            }
            if (n < 2) continue;
            batch.push_back(h);
            batchEntries += n;
            if (batchEntries >= kBatchEntries) orderBatch();
        } else if (kind == VESK_KIND_ARRAY) {
            for (std::uint64_t i = 0; i < vesk_array_len(doc, h); ++i) {
                const vesk_node item = vesk_array_get(doc, h, i);
                if (vesk_node_is_container(doc, item)) stack.push_back(item);
            }
        }
    }
    if (!batch.empty()) orderBatch();
    std::sort(moved_.begin(), moved_.end(), [](const Moved& a, const Moved& b) { return a.block < b.block; });
}

std::span<const std::uint32_t> BlockOrders::of(vesk_node block) const {
    const auto it = std::lower_bound(moved_.begin(), moved_.end(), block,
                                     [](const Moved& m, vesk_node h) { return m.block < h; });
    if (it == moved_.end() || it->block != block) return {};
    return std::span<const std::uint32_t>(positions_).subspan(it->begin, it->count);
}

}  // namespace vesk_tool
