#include "lsp/rewrites.h"

#include <algorithm>

#include "commands.h"
#include "lsp/diagnostics.h"
#include "node_copy.h"
#include "query.h"
#include "render.h"

namespace vesk_tool::lsp {

namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One TextEdit replacing the differing middle of `before` with that of
// `after`; its ends are moved off the inside of a UTF-8 sequence and of a
// CR LF, which a position cannot name.
nlohmann::json editBetween(const LineIndex& lines, std::string_view before, std::string_view after) {
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
    while (prefix > 0 && prefix < before.size() &&
           (continuationByte(before[prefix]) || (before[prefix] == '\n' && before[prefix - 1] == '\r'))) {
        --prefix;
    }
    std::size_t end = before.size() - suffix;
    while (end < before.size() && (continuationByte(before[end]) || (before[end] == '\n' && end > 0 && before[end - 1] == '\r'))) {
        ++end;
    }
    suffix = before.size() - end;
    return {{"range", rangeOf(lines, prefix, end)},
            {"newText", after.substr(prefix, after.size() - suffix - prefix)}};
}

// Past this much indentation a canonical text is not written: a document
// nested a million levels deep would need terabytes.
constexpr std::uint64_t kMaxIndentation = std::uint64_t{256} << 20;

// About how many bytes of indentation the canonical text of the document
// holds with a unit of `unit` bytes: a line for each value at its depth,
// and one more for each container's closing bracket.
std::uint64_t indentationOf(const OpenDocument& document, std::size_t unit) {
    std::uint64_t total = 0;
    for (const OutlineNode& node : document.outline()) {
        const bool container = node.kind == OutlineKind::Block || node.kind == OutlineKind::List ||
                               node.kind == OutlineKind::Table || node.kind == OutlineKind::KeyedTable;
        total += std::uint64_t{node.depth} * std::max<std::size_t>(unit, 1) * (container ? 2 : 1);
        if (total > kMaxIndentation) break;
    }
    return total;
}

// The edits from the document's text to `text`, written with line feeds,
// once its lines end as the document's do.
nlohmann::json editsTo(const OpenDocument& document, std::string_view text) {
    std::string written;
    if (newlineFor(NewlineMode::Keep, document.text()) == Newline::CrLf) {
        written.reserve(text.size() + text.size() / 16);
        for (const char c : text) {
            if (c == '\n') written += '\r';
            written += c;
        }
        text = written;
    }
    if (text == document.text()) return nlohmann::json::array();
    return nlohmann::json::array({editBetween(document.lines(), document.text(), text)});
}

// Orders the block `block` of `doc` as the whole-document order orders its
// blocks: its entries are copied into a scratch document, ordered there
// and copied back. False when the memory runs out midway.
bool orderBlock(vesk_doc* doc, vesk_node block) {
    const Doc scratch(vesk_doc_new());
    if (!scratch) return false;
    vesk_node root = vesk_doc_root(scratch.get());
    for (uint64_t i = 0, n = vesk_map_len(doc, block); i < n; ++i) {
        const vesk_str key = vesk_map_key_at(doc, block, i);
        const vesk_node copy = copyNode(doc, vesk_map_value_at(doc, block, i), scratch.get());
        if (!copy || vesk_map_set(scratch.get(), root, key.ptr, key.len, copy) != VESK_OK) return false;
    }
    vesk_doc_order(scratch.get());
    root = vesk_doc_root(scratch.get());
    while (vesk_map_len(doc, block) > 0) {
        const vesk_str key = vesk_map_key_at(doc, block, 0);
        vesk_map_remove(doc, block, key.ptr, key.len);
    }
    for (uint64_t i = 0, n = vesk_map_len(scratch.get(), root); i < n; ++i) {
        const vesk_str key = vesk_map_key_at(scratch.get(), root, i);
        const vesk_node copy = copyNode(scratch.get(), vesk_map_value_at(scratch.get(), root, i), doc);
        if (!copy || vesk_map_set(doc, block, key.ptr, key.len, copy) != VESK_OK) return false;
    }
    return true;
}

// A document of its own for an action to edit: the text parsed again.
Doc freshCopy(const OpenDocument& document) {
    return Doc(vesk_doc_parse(document.text().data(), document.text().size(), nullptr, nullptr));
}

bool wantedKind(const std::vector<std::string>& wanted, std::string_view kind) {
    if (wanted.empty()) return true;
    for (const std::string& w : wanted) {
        if (kind == w || (kind.substr(0, w.size()) == w && kind.size() > w.size() && kind[w.size()] == '.')) return true;
    }
    return false;
}

// The workspace edit from the document's text to `sorted` written with the
// document's own indentation; null when that changes nothing or formatting
// would refuse the document for its depth.
nlohmann::json editTo(const OpenDocument& document, const vesk_doc* sorted) {
    TextOptions ownIndent;
    ownIndent.indentMode = IndentMode::Keep;
    const std::string indent = indentFor(ownIndent, document.text());
    if (indentationOf(document, indent.size()) > kMaxIndentation) return nullptr;
    const OwnedText text = renderDocument(sorted, indent, document.uri());
    if (!text) return nullptr;
    nlohmann::json edits = editsTo(document, text.view());
    if (edits.empty()) return nullptr;
    return {{"changes", {{document.uri(), std::move(edits)}}}};
}

// The innermost block whose extent holds `offset`; kNoParent when none.
std::uint32_t blockAt(const std::vector<OutlineNode>& nodes, std::uint64_t offset) {
    return innermost(nodes, [&](const OutlineNode& n) {
        return n.kind == OutlineKind::Block && holds(n.start(), n.end(), offset);
    });
}

}  // namespace

std::optional<nlohmann::json> formatEdits(const OpenDocument& document, const std::string& indent, std::string& why) {
    const vesk_doc* doc = document.parsed();
    if (!doc) {
        why = document.parseError() ? document.parseError()->rendered() : "the document cannot be read";
        return std::nullopt;
    }
    if (indentationOf(document, indent.size()) > kMaxIndentation) {
        why = "the document is nested too deeply to be written with indentation";
        return std::nullopt;
    }
    const OwnedText text = renderDocument(doc, indent, document.uri());
    if (!text) {
        why = "the document cannot be written";
        return std::nullopt;
    }
    return editsTo(document, text.view());
}

nlohmann::json sortEdit(const OpenDocument& document, std::uint64_t offset, std::string_view kind) {
    if (!document.parsed()) return nullptr;
    Doc copy = freshCopy(document);
    if (!copy) return nullptr;
    if (kind == kSortDocument) {
        vesk_doc_order(copy.get());
        return editTo(document, copy.get());
    }
    const std::vector<OutlineNode>& nodes = document.outline();
    const std::uint32_t block = blockAt(nodes, offset);
    Found found;
    std::string why;
    if (kind != kSortBlock || block == kNoParent || !resolve(copy.get(), splitPath(pathOf(nodes, block)), found, why) ||
        !orderBlock(copy.get(), found.node)) {
        return nullptr;
    }
    return editTo(document, copy.get());
}

nlohmann::json sortActions(const OpenDocument& document, std::uint64_t offset, const std::vector<std::string>& wanted,
                           bool withEdits) {
    nlohmann::json actions = nlohmann::json::array();
    if (!document.parsed()) return actions;
    const std::vector<OutlineNode>& nodes = document.outline();
    const std::uint32_t block = blockAt(nodes, offset);
    const auto offer = [&](std::string title, std::string_view kind) {
        if (!wantedKind(wanted, kind)) return;
        nlohmann::json action = {{"title", std::move(title)}, {"kind", kind}};
        if (withEdits) {
            nlohmann::json edit = sortEdit(document, offset, kind);
            if (edit.is_null()) return;
            action["edit"] = std::move(edit);
        } else {
            action["data"] = {{"uri", document.uri()}, {"version", document.version()}, {"offset", offset}};
        }
        actions.push_back(std::move(action));
    };
    if (block != kNoParent) offer("Sort keys of block " + pathOf(nodes, block), kSortBlock);
    offer("Sort keys of the whole document", kSortDocument);
    return actions;
}

}  // namespace vesk_tool::lsp
