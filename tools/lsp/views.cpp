#include "lsp/views.h"

#include <algorithm>

#include "lsp/diagnostics.h"
#include "lsp/json_text.h"
#include "input.h"

namespace vesk_tool::lsp {

namespace {

// LSP SymbolKind numbers.
constexpr int kProperty = 7, kField = 8, kString = 15, kArray = 18, kObject = 19, kKey = 20, kStruct = 23;

bool inList(const std::vector<OutlineNode>& nodes, const OutlineNode& node) {
    return node.parent != kNoParent && nodes[node.parent].kind == OutlineKind::List;
}

int symbolKind(const std::vector<OutlineNode>& nodes, const OutlineNode& node) {
    switch (node.kind) {
        case OutlineKind::String: return inList(nodes, node) ? kString : kProperty;
        case OutlineKind::Block: return kObject;
        case OutlineKind::List: return kArray;
        case OutlineKind::Table: case OutlineKind::KeyedTable: return kStruct;
        case OutlineKind::Column: return kField;
        default: return kKey;
    }
}

// Whether the outline shows the node: cells never, rows only in keyed
// tables, columns only in tables.
bool shown(const std::vector<OutlineNode>& nodes, const OutlineNode& node) {
    if (node.depth >= kMaxSymbolDepth) return false;
    const OutlineKind parent = node.parent == kNoParent ? OutlineKind::Block : nodes[node.parent].kind;
    switch (node.kind) {
        case OutlineKind::Cell: return false;
        case OutlineKind::Row: return parent == OutlineKind::KeyedTable;
        case OutlineKind::Column: return parent == OutlineKind::Table;
        default: return true;
    }
}

std::string_view kindName(OutlineKind kind) {
    switch (kind) {
        case OutlineKind::String: return "string";
        case OutlineKind::Block: return "block";
        case OutlineKind::List: return "list";
        case OutlineKind::Table: return "table";
        case OutlineKind::KeyedTable: return "keyed table";
        case OutlineKind::Column: return "column";
        case OutlineKind::Row: return "row";
        case OutlineKind::Cell: return "cell";
    }
    return {};
}

// Text shown as it is in Markdown: every punctuation mark escaped.
std::string markdownText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::string_view("\\`*_{}[]()<>#+-.!|~").find(c) != std::string_view::npos) out += '\\';
        out += c;
        if (c == '\n') out.insert(out.size() - 1, "  ");  // a hard line break
    }
    return out;
}

std::string markdownCode(std::string_view text) {
    const std::string fence = text.find('`') == std::string_view::npos ? "`" : "`` ";
    const std::string close = fence == "`" ? "`" : " ``";
    return fence + std::string(text) + close;
}

// The comment the library keeps for the node: a row's, or any other
// value's; none for cells and columns, which are no nodes.
std::string commentOf(const vesk_doc* doc, const OutlineNode& node) {
    if (node.node == 0) return {};
    const vesk_str comment = node.kind == OutlineKind::Row ? vesk_row_comment_get(doc, node.node)
                                                           : vesk_node_comment_get(doc, node.node);
    return std::string(viewText(comment));
}

}  // namespace

std::string documentSymbols(const OpenDocument& document) {
    const std::vector<OutlineNode>& nodes = document.outline();
    const LineIndex& lines = document.lines();
    // Written as JSON text straight away, in document order: a document's
    // outline can hold millions of symbols, which as a JSON tree would cost
    // ten times the memory and time. `open` holds the symbols whose
    // children are being written; each is closed when a node outside it
    // comes, and gets its "children" with its first child. Depth stays below kMaxSymbolDepth, so the stack is short.
    std::string out = "[";
    struct Open {
        std::uint32_t node;
        bool hasChild;
    };
    std::vector<Open> open;
    bool topHasChild = false;
    const auto closeUntil = [&](std::uint32_t parent) {
        while (!open.empty() && open.back().node != parent) {
            out += open.back().hasChild ? "]}" : "}";
            open.pop_back();
        }
    };
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
        const OutlineNode& node = nodes[i];
        if (!shown(nodes, node)) continue;
        closeUntil(node.parent);
        bool& hasChild = open.empty() ? topHasChild : open.back().hasChild;
        if (hasChild) out += ',';
        else if (!open.empty()) out += ",\"children\":[";
        hasChild = true;
        out += "{\"name\":";
        appendJsonText(out, node.name.empty() ? std::string_view("\"\"") : std::string_view(node.name));
        out += ",\"kind\":";
        appendNumber(out, static_cast<std::uint32_t>(symbolKind(nodes, node)));
        out += ",\"range\":";
        appendRange(out, lines, node.start(), node.end());
        out += ",\"selectionRange\":";
        appendRange(out, lines, node.key.begin, node.key.end);
        if (!node.detail.empty()) {
            out += ",\"detail\":";
            appendJsonText(out, node.detail);
        }
        open.push_back({i, false});
    }
    closeUntil(kNoParent);
    out += ']';
    return out;
}

nlohmann::json foldingRanges(const OpenDocument& document, std::uint64_t limit) {
    const LineIndex& lines = document.lines();
    const vesk::SourceMap& map = document.map();
    nlohmann::json ranges = nlohmann::json::array();
    const auto add = [&](std::uint32_t first, std::uint32_t last, const char* kind) {
        if (last <= first || ranges.size() >= limit) return;
        nlohmann::json range = {{"startLine", first}, {"endLine", last}};
        if (kind) range["kind"] = kind;
        ranges.push_back(std::move(range));
    };
    for (const OutlineNode& node : document.outline()) {
        if (!isContainer(node.kind)) continue;
        const std::uint64_t close = node.value.end - 1;
        const std::uint32_t closeLine = lines.lineOf(close);
        const bool startsLine = map.blank({map.lineAt(close).begin, close});
        add(lines.lineOf(node.value.begin), startsLine && closeLine > 0 ? closeLine - 1 : closeLine, nullptr);
    }
    // Comment lines of their own, on lines one after another.
    std::uint32_t runStart = 0, runLast = 0, runLength = 0;
    for (const vesk::CommentLine& comment : map.comments()) {
        if (comment.trailing) continue;
        const std::uint32_t line = lines.lineOf(comment.begin);
        if (runLength > 0 && line == runLast + 1) {
            ++runLength;
        } else {
            if (runLength >= 2) add(runStart, runLast, "comment");
            runStart = line;
            runLength = 1;
        }
        runLast = line;
    }
    if (runLength >= 2) add(runStart, runLast, "comment");
    return ranges;
}

nlohmann::json hoverAt(const OpenDocument& document, std::uint64_t offset) {
    const std::vector<OutlineNode>& nodes = document.outline();
    const std::uint32_t at = innermost(nodes, [&](const OutlineNode& n) { return holds(n.start(), n.end(), offset); });
    if (at == kNoParent) return nullptr;
    const OutlineNode& node = nodes[at];
    std::string value;
    if (node.kind == OutlineKind::Column) {
        value = markdownCode(pathOf(nodes, node.parent)) + " column " + markdownCode(node.name);
    } else {
        value = markdownCode(pathOf(nodes, at)) + " " + std::string(kindName(node.kind));
        const std::string comment = commentOf(document.parsed(), node);
        if (!comment.empty()) value += "\n\n" + markdownText(comment);
    }
    return {{"contents", {{"kind", "markdown"}, {"value", value}}},
            {"range", rangeOf(document.lines(), node.key.begin, node.key.end)}};
}

}  // namespace vesk_tool::lsp
