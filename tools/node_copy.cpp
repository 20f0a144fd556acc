/*
 * Copies a node and what lies below it from one document to another, node by node. shallowCopy
 * makes one unattached node with its own text and comments; copyNode attaches it to the copy of
 * its parent and puts it on a stack when it is a container. A container's copy is therefore in the
 * tree before it is filled. A result of 0 means failure and is passed up at once; what was built
 * so far stays in the target document.
 */
#include "node_copy.h"

#include <utility>
#include <vector>

#include "input.h"

namespace vesk_tool {

namespace {

// Header comments are read and written for these three kinds alone; for a block, row or string
// shallowCopy makes no header call.
bool hasHeaderComment(vesk_kind kind) {
    return kind == VESK_KIND_ARRAY || kind == VESK_KIND_TABLE || kind == VESK_KIND_KEYED_TABLE;
}

// A new node of the same kind, with its text, cells and comments but no
// children; 0 when memory runs out.
vesk_node shallowCopy(const vesk_doc* from, vesk_node node, vesk_doc* to) {
    const vesk_kind kind = vesk_node_kind(from, node);
    vesk_node copy = 0;
    switch (kind) {
        case VESK_KIND_BLOCK: copy = vesk_new_block(to); break;
        case VESK_KIND_ARRAY: copy = vesk_new_array(to); break;
        case VESK_KIND_TABLE: copy = vesk_new_table(to); break;
        case VESK_KIND_KEYED_TABLE: copy = vesk_new_keyed_table(to); break;
        case VESK_KIND_ROW:
            copy = vesk_new_row(to);
            // Testing `copy` skips the cells when the row could not be made, and the check after
            // the switch then returns 0. Cells are pairs of name and text, not nodes, so the row
            // is complete here.
            for (uint64_t i = 0; copy && i < vesk_row_col_count(from, node); ++i) {
                const std::string_view col = viewText(vesk_row_col_name_at(from, node, i));
                const std::string_view value = viewText(vesk_row_col_value_at(from, node, i));
                if (vesk_row_set(to, copy, col.data(), col.size(), value.data(), value.size()) != VESK_OK) return 0;
            }
            break;
        default: {
            const std::string_view text = viewText(vesk_string_get(from, node));
            copy = vesk_new_string(to, text.data(), text.size());
        }
    }
    if (!copy) return 0;
    const std::string_view comment = viewText(vesk_node_comment_get(from, node));
    // An empty comment is not written: the new node stays as it was made.
    if (!comment.empty() && vesk_node_comment_set(to, copy, comment.data(), comment.size()) != VESK_OK) return 0;
    if (hasHeaderComment(kind)) {
        const std::string_view header = viewText(vesk_node_header_comment_get(from, node));
        if (!header.empty() && vesk_node_header_comment_set(to, copy, header.data(), header.size()) != VESK_OK) return 0;
    }
    return copy;
}

}  // namespace

vesk_node copyNode(const vesk_doc* from, vesk_node node, vesk_doc* to) {
    const vesk_node top = shallowCopy(from, node, to);
    if (!top) return 0;
    // Containers copied but not yet filled, as (original, copy). Each child
    // is attached as soon as it is made, so the order of filling is free.
    std::vector<std::pair<vesk_node, vesk_node>> pending{{node, top}};
    while (!pending.empty()) {
        const auto [original, copy] = pending.back();
        pending.pop_back();
        const vesk_kind kind = vesk_node_kind(from, original);
        uint64_t count = 0;
        switch (kind) {
            case VESK_KIND_BLOCK: count = vesk_map_len(from, original); break;
            case VESK_KIND_ARRAY: count = vesk_array_len(from, original); break;
            case VESK_KIND_TABLE:
                count = vesk_table_row_count(from, original);
                // The columns go in first, in the original's order, so that the copy has them
                // before the loop below attaches its rows.
                for (uint64_t i = 0; i < vesk_table_col_count(from, original); ++i) {
                    const std::string_view col = viewText(vesk_table_col_name(from, original, i));
                    if (vesk_table_col_append(to, copy, col.data(), col.size()) != VESK_OK) return 0;
                }
                break;
            case VESK_KIND_KEYED_TABLE:
                count = vesk_keyed_table_row_count(from, original);
                for (uint64_t i = 0; i < vesk_keyed_table_col_count(from, original); ++i) {
                    const std::string_view col = viewText(vesk_keyed_table_col_name(from, original, i));
                    if (vesk_keyed_table_col_append(to, copy, col.data(), col.size()) != VESK_OK) return 0;
                }
                break;
            // The count stays 0 for other kinds: a string or row passed as the top node is already
            // complete, and the child loop is skipped.
            default: break;
        }
        for (uint64_t i = 0; i < count; ++i) {
            vesk_node child = 0;
            std::string_view key;
            switch (kind) {
                case VESK_KIND_BLOCK:
                    child = vesk_map_value_at(from, original, i);
                    key = viewText(vesk_map_key_at(from, original, i));
                    break;
                case VESK_KIND_ARRAY: child = vesk_array_get(from, original, i); break;
                case VESK_KIND_TABLE: child = vesk_table_row_at(from, original, i); break;
                // Only a keyed table gets here, since kinds outside the cases above have a count
                // of 0.
                default:
                    child = vesk_keyed_table_row_at(from, original, i);
                    key = viewText(vesk_keyed_table_row_key_at(from, original, i));
            }
            // For a block holding a list of two strings, the first pass makes the list, attaches
            // it and queues it; the second pops it and adds the strings, which shallowCopy
            // completes.
            const vesk_node made = shallowCopy(from, child, to);
            if (!made) return 0;
            vesk_status status = VESK_OK;
            switch (kind) {
                case VESK_KIND_BLOCK: status = vesk_map_set(to, copy, key.data(), key.size(), made); break;
                case VESK_KIND_ARRAY: status = vesk_array_push(to, copy, made); break;
                case VESK_KIND_TABLE: status = vesk_table_row_append(to, copy, made); break;
                default: status = vesk_keyed_table_row_set(to, copy, key.data(), key.size(), made);
            }
            if (status != VESK_OK) return 0;
            if (vesk_node_is_container(from, child)) pending.emplace_back(child, made);
        }
    }
    return top;
}

}  // namespace vesk_tool
