// Exported accessors of the texts every node may carry: its comment, the
// header comment of arrays and tables, and the text of string nodes.
#include "ffi/accessor_checks.h"
#include "ffi/boundary.h"
#include "ffi/text_edit.h"

using namespace vesk;

extern "C" {

VESK_API vesk_str vesk_node_comment_get(const vesk_doc* doc, vesk_node node) {
    const NodeSlot* s = foundNode(doc, node);
    // The comment is fetched from the store by handle; the slot only proves that the node exists.
    return s ? viewOf(doc->store.comment(node)) : emptyView();
}

VESK_API vesk_status vesk_node_comment_set(vesk_doc* doc, vesk_node node, const char* text, uint64_t len) {
    const NodeArg arg = checkedNode(doc, node);
    return arg.slot ? replaceComment(doc->store, node, text, len) : arg.status;
}

// The empty view stands for three cases: no such node, a kind without a header comment, and a
// header comment that is empty.
VESK_API vesk_str vesk_node_header_comment_get(const vesk_doc* doc, vesk_node node) {
    const NodeSlot* s = foundNode(doc, node);
    const Text* header = s ? headerCommentOf(*s) : nullptr;
    return header ? viewOf(*header) : emptyView();
}

VESK_API vesk_status vesk_node_header_comment_set(vesk_doc* doc, vesk_node node, const char* text, uint64_t len) {
    const NodeArg arg = checkedNode(doc, node);
    if (!arg.slot) return arg.status;
    Text* header = headerCommentOf(*arg.slot);
    // A node that exists but has no place for a header comment gives VESK_WRONG_KIND, whereas a
    // bad handle has already returned the status of its check.
    return header ? replaceText(*header, text, len) : VESK_WRONG_KIND;
}

VESK_API vesk_str vesk_string_get(const vesk_doc* doc, vesk_node node) {
    const NodeSlot* s = foundKind(doc, node, VESK_KIND_STRING);
    // The view points into the stored text and is no copy, so the caller must not free it.
    return s ? viewOf(s->text()) : emptyView();
}

VESK_API vesk_status vesk_string_set(vesk_doc* doc, vesk_node node, const char* text, uint64_t len) {
    const NodeArg arg = checkedKind(doc, node, VESK_KIND_STRING);
    return arg.slot ? replaceText(arg.slot->text(), text, len) : arg.status;
}

}  // extern "C"
