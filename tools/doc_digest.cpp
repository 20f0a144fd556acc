#include "doc_digest.h"

#include <functional>
#include <string_view>
#include <vector>

#include "input.h"

namespace vesk_tool {

namespace {

// Each number and each text's hash (with its length, so that no two lists
// of texts run together alike) is mixed into the running hash in order.
// The texts are hashed a word at a time by the standard library: a byte at
// a time took half of the instructions of set -w on a 4 MB configuration.
class Hash {
public:
    void number(std::uint64_t n) { h_ = mix(h_ ^ n); }
    void text(std::string_view s) {
        number(s.size());
        number(std::hash<std::string_view>{}(s));
    }
    std::uint64_t value() const { return h_; }

private:
    // A finaliser of MurmurHash3: every bit of the input moves the output.
    static std::uint64_t mix(std::uint64_t x) {
        x = (x ^ (x >> 33)) * 0xff51afd7ed558ccdULL;
        x = (x ^ (x >> 33)) * 0xc4ceb9fe1a85ec53ULL;
        return x ^ (x >> 33);
    }
    std::uint64_t h_ = 0x9e3779b97f4a7c15ULL;
};

}  // namespace

std::uint64_t digestOf(const vesk_doc* doc) { return digestOf(doc, vesk_doc_root(doc)); }

std::uint64_t digestOf(const vesk_doc* doc, vesk_node node) { return digestOf(doc, node, EntryOrder()); }

std::uint64_t digestOf(const vesk_doc* doc, vesk_node node, const EntryOrder& order) {
    Hash hash;
    // Pre-order: a node's own parts, then its children, first child first
    // (pushed last).
    std::vector<vesk_node> stack{node};
    std::vector<vesk_node> children;
    while (!stack.empty()) {
        const vesk_node h = stack.back();
        stack.pop_back();
        const vesk_kind kind = vesk_node_kind(doc, h);
        hash.number(static_cast<std::uint64_t>(kind));
        children.clear();
        switch (kind) {
            case VESK_KIND_STRING: hash.text(viewText(vesk_string_get(doc, h))); break;
            case VESK_KIND_BLOCK: {
                const std::span<const std::uint32_t> positions = order ? order(h) : std::span<const std::uint32_t>();
                hash.number(vesk_map_len(doc, h));
                for (uint64_t i = 0; i < vesk_map_len(doc, h); ++i) {
                    const uint64_t at = positions.empty() ? i : positions[i];
                    hash.text(viewText(vesk_map_key_at(doc, h, at)));
                    children.push_back(vesk_map_value_at(doc, h, at));
                }
                break;
            }
            case VESK_KIND_ARRAY:
                hash.number(vesk_array_len(doc, h));
                for (uint64_t i = 0; i < vesk_array_len(doc, h); ++i) children.push_back(vesk_array_get(doc, h, i));
                break;
            // A table's columns are its rows' names, which count with the
            // rows: a text keeps none for a table without rows.
            case VESK_KIND_TABLE:
                hash.number(vesk_table_row_count(doc, h));
                for (uint64_t r = 0; r < vesk_table_row_count(doc, h); ++r) children.push_back(vesk_table_row_at(doc, h, r));
                break;
            case VESK_KIND_KEYED_TABLE:
                hash.number(vesk_keyed_table_row_count(doc, h));
                for (uint64_t r = 0; r < vesk_keyed_table_row_count(doc, h); ++r) {
                    hash.text(viewText(vesk_keyed_table_row_key_at(doc, h, r)));
                    children.push_back(vesk_keyed_table_row_at(doc, h, r));
                }
                break;
            case VESK_KIND_ROW: {
                const uint64_t count = vesk_row_col_count(doc, h);
                hash.number(count);
                for (uint64_t c = 0; c < count; ++c) {
                    hash.text(viewText(vesk_row_col_name_at(doc, h, c)));
                    hash.text(viewText(vesk_row_col_value_at(doc, h, c)));
                }
                break;
            }
            default: break;
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return hash.value();
}

}  // namespace vesk_tool
