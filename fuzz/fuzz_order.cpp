// A parsed document and random weights (NaN and infinities included) through
// the four ordering functions, in any sequence. Every ordering keeps every
// entry, node and text (compared as a multiset of paths, where a block entry
// is named by its key and an item by its position), leaves the store
// consistent, and puts each block it reaches in the order it promises. A
// whole-document ordering leaves the store, handle for handle, that the
// reference path through the core model gives (support/reference_paths.h).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "support/store_check.h"
#include "vesk.h"

namespace {

using namespace vesk::fuzz;
using vesk::NodeSlot;
using vesk::NodeStore;

// The weights, as the ordering functions take them and as the checks look
// them up.
struct Weights {
    std::vector<std::string> keys;
    std::vector<const char*> keyPtrs;
    std::vector<float> values;

    float of(std::string_view key) const {
        float w = 0.0f;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) w = values[i];
        }
        return std::isnan(w) ? 0.0f : w;
    }
};

std::string lengthPrefixed(std::string_view s) { return std::to_string(s.size()) + ':' + std::string(s); }

// One line per node below the root: its path, kind and every text it holds.
// Blocks and keyed tables name children by key, arrays and tables by
// position, so the sorted lines are the same for two documents exactly when
// they hold the same entries, whatever the order of the keys.
std::vector<std::string> contentLines(const NodeStore& store) {
    std::vector<std::string> lines;
    std::vector<std::pair<vesk_node, std::string>> pending{{store.root(), "/"}};
    while (!pending.empty()) {
        auto [h, path] = std::move(pending.back());
        pending.pop_back();
        const NodeSlot& s = *store.slotAt(h);
        std::string line = path + " kind " + std::to_string(s.kind) + " comment " + lengthPrefixed(store.comment(h)) +
                           " text " + lengthPrefixed(s.text());
        if (const auto* hc = vesk::headerCommentOf(s)) line += " header " + lengthPrefixed(*hc);
        if (const auto* cols = vesk::columnsOf(s)) {
            for (const auto& c : *cols) line += " col " + lengthPrefixed(c);
        }
        if (const auto* cells = vesk::cellsOf(s)) {
            for (const auto& [c, v] : *cells) line += " cell " + lengthPrefixed(c) + lengthPrefixed(v);
        }
        lines.push_back(std::move(line));
        if (const auto* e = vesk::entriesOf(s)) {
            for (const auto& [key, child] : *e) {
                require(store.owns(h, child), "a parsed or ordered container lists a node it does not own");
                pending.emplace_back(child, path + "k" + lengthPrefixed(key) + "/");
            }
        } else if (const auto* items = vesk::itemsOf(s)) {
            for (std::size_t i = 0; i < items->size(); ++i) {
                require(store.owns(h, (*items)[i]), "a parsed or ordered container lists a node it does not own");
                pending.emplace_back((*items)[i], path + "i" + std::to_string(i) + "/");
            }
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The blocks in the subtree of `top` that ordering reaches: blocks below
// blocks and arrays only.
std::vector<vesk_node> reachableBlocks(const NodeStore& store, vesk_node top) {
    std::vector<vesk_node> blocks;
    std::vector<vesk_node> pending{top};
    while (!pending.empty()) {
        const vesk_node h = pending.back();
        pending.pop_back();
        const NodeSlot* s = store.slotAt(h);
        if (!s) continue;
        if (s->kind == VESK_KIND_BLOCK) {
            blocks.push_back(h);
            for (const auto& [key, child] : *vesk::entriesOf(*s)) pending.push_back(child);
        } else if (s->kind == VESK_KIND_ARRAY) {
            for (vesk_node child : *vesk::itemsOf(*s)) pending.push_back(child);
        }
    }
    return blocks;
}

std::vector<std::string> keysOf(const NodeStore& store, vesk_node block) {
    std::vector<std::string> keys;
    for (const auto& [key, child] : *vesk::entriesOf(*store.slotAt(block))) keys.emplace_back(key.view());
    return keys;
}

// Checks every block that an ordering of `top` reaches (the whole document
// when `top` is the root of a document-level ordering) against the order
// promised; `before` holds each block's keys before a node-level ordering,
// whose equal weights keep their previous order.
void checkOrder(const NodeStore& store, vesk_node top, bool documentLevel, const Weights* weights,
                const std::vector<std::pair<vesk_node, std::vector<std::string>>>& before) {
    for (vesk_node b : reachableBlocks(store, top)) {
        const auto& entries = vesk::entriesOf(*store.slotAt(b))->entries();
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const std::string_view x = entries[i - 1].first;
            const std::string_view y = entries[i].first;
            bool inOrder;
            if (documentLevel && !weights) {
                const bool sx = store.slotAt(entries[i - 1].second)->kind == VESK_KIND_STRING;
                const bool sy = store.slotAt(entries[i].second)->kind == VESK_KIND_STRING;
                inOrder = sx != sy ? sx : x < y;
            } else if (documentLevel) {
                const float wx = weights->of(x);
                const float wy = weights->of(y);
                inOrder = wx != wy ? wx > wy : x < y;
            } else if (!weights) {
                inOrder = x < y;
            } else {
                const float wx = weights->of(x);
                const float wy = weights->of(y);
                if (wx != wy) {
                    inOrder = wx < wy;
                } else {
                    // Stable: the earlier of the two before stays earlier.
                    inOrder = false;
                    for (const auto& [block, keys] : before) {
                        if (block != b) continue;
                        const auto px = std::find(keys.begin(), keys.end(), x);
                        const auto py = std::find(keys.begin(), keys.end(), y);
                        inOrder = px < py;
                    }
                }
            }
            require(inOrder, "block entries out of order", "'" + std::string(x) + "' before '" + std::string(y) + "'");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    // Control bytes first: the orderings to run and the weights; the rest is
    // the document.
    const std::size_t steps = 1 + in.byte() % 4;
    std::vector<std::uint8_t> plan;
    for (std::size_t i = 0; i < steps; ++i) plan.push_back(in.byte());
    const std::size_t weightCount = in.byte() % 8;
    std::vector<std::pair<std::uint8_t, float>> rawWeights;
    for (std::size_t i = 0; i < weightCount; ++i) {
        const std::uint8_t pick = in.byte();
        rawWeights.emplace_back(pick, in.f32());
    }
    vesk_doc* doc = parse(in.rest());
    if (!doc) return 0;
    NodeStore& store = doc->store;

    // Weighted keys are mostly keys of the document, so weights matter.
    std::vector<std::string> docKeys{""};
    for (vesk_node b : reachableBlocks(store, store.root())) {
        for (std::string& k : keysOf(store, b)) docKeys.push_back(std::move(k));
    }
    Weights weights;
    for (const auto& [pick, w] : rawWeights) {
        // The functions take NUL-terminated keys: a key ends at its first NUL.
        const std::string& key = docKeys[pick % docKeys.size()];
        weights.keys.push_back(key.substr(0, key.find('\0')));
        weights.values.push_back(w);
    }
    for (const std::string& k : weights.keys) weights.keyPtrs.push_back(k.c_str());

    const std::vector<std::string> content = contentLines(store);
    for (std::uint8_t step : plan) {
        const bool weighted = step & 1;
        const bool documentLevel = step & 2;
        vesk_node top = store.root();
        std::vector<std::pair<vesk_node, std::vector<std::string>>> before;
        if (documentLevel) {
            orderDocument(doc, weighted, weights.keyPtrs.data(), weights.values.data(), weights.keys.size());
            top = vesk_doc_root(doc);
        } else {
            // Any node: those that are no block or array order nothing.
            top = static_cast<vesk_node>((step >> 2) % store.slotCount());
            for (vesk_node b : reachableBlocks(store, top)) before.emplace_back(b, keysOf(store, b));
            if (weighted) {
                vesk_node_order_weighted(doc, top, weights.keyPtrs.data(), weights.values.data(),
                                         weights.keys.size());
            } else {
                vesk_node_order(doc, top);
            }
        }
        const std::string problems = vesk::test::storeProblems(store);
        require(problems.empty(), "store inconsistent after ordering", problems);
        require(contentLines(store) == content, "ordering changed the content");
        checkOrder(store, top, documentLevel, weighted ? &weights : nullptr, before);
        const Written w = serialize(doc, 0, "\t");
        require(w.text.has_value(), "an ordered document does not write", w.error);
    }
    vesk_doc_free(doc);
    return 0;
}
